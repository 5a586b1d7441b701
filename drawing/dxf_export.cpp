#include "drawing/dxf_export.h"

#include "drawing/dxf_memory_writer.h"
#include "drawing/layer_table.h"
#include "model/geometry.h"
#include "platform/atomic_file.h"
#include "platform/result_codes.h"
#include "platform/text_codec.h"

#include <dxflib/dl_dxf.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <span>
#include <string_view>

namespace ondrava {
namespace {

constexpr double kDxfLineTypeScale = 0.1;

// Steps of the export: the 31 layers, then every entity slot of the lists. The percentage is told
// only when it changes, and only when someone listens.
class DxfProgressSteps {
public:
    DxfProgressSteps(const DxfProgress& progress, std::int64_t total) : progress_(progress), total_(total) {}

    void Step() {
        ++done_;
        if (!progress_) return;
        const int percent = static_cast<int>(done_ * 100 / total_);
        if (percent == last_) return;
        last_ = percent;
        progress_(percent);
    }

private:
    const DxfProgress& progress_;
    std::int64_t total_;
    std::int64_t done_ = 0;
    int last_ = 0;
};

bool Finite(std::initializer_list<double> values) {
    for (double value : values)
        if (!std::isfinite(value)) return false;
    return true;
}

DL_Attributes Attributes(const CGraphData::CGraphBase& entity) {
    const std::string_view layer = entity.layer >= 0 && entity.layer < kDrawingLayerCount
                                       ? LayerName(static_cast<unsigned>(entity.layer))
                                       : std::string_view("0");
    return DL_Attributes(std::string(layer), CadColourIndex(entity.colour), -1, CadLineType(entity.penStyle),
                         kDxfLineTypeScale);
}

// A text as one group value: up to its first zero byte, cut on a whole GBK character, line breaks
// (which would end the value) as spaces.
std::string GroupText(const std::string& text) {
    std::string value = CutGbk(std::string_view(text.c_str()), kGraphTextMaxBytes);
    for (char& c : value)
        if (c == '\r' || c == '\n') c = ' ';
    return value;
}

class EntityWriter {
public:
    EntityWriter(DL_Dxf& dxf, DL_WriterA& writer) : dxf_(dxf), dw_(writer) {}

    void Write(const CGraphData::CGraphPoint& point) {
        if (!Finite({point.x, point.y})) return;
        dxf_.writePoint(dw_, DL_PointData(point.x, point.y, 0.0), Attributes(point));
    }

    void Write(const CGraphData::CGraphLine& line) {
        if (!Finite({line.x1, line.y1, line.x2, line.y2})) return;
        dxf_.writeLine(dw_, DL_LineData(line.x1, line.y1, 0.0, line.x2, line.y2, 0.0), Attributes(line));
    }

    // Open (the closed flag is not written); the constant width, pen width / 100, follows the head
    // directly, since dxflib writes none. The third value of a vertex is not written. A polyline of
    // one vertex is no line, and readers refuse it.
    void Write(const CGraphData::CGraphPline& pline) {
        const int count = pline.VertexCount();
        if (count < 2) return;
        for (int i = 0; i < count; ++i)
            if (!Finite({pline.vertices[3 * i], pline.vertices[3 * i + 1]})) return;
        dxf_.writePolyline(dw_, DL_PolylineData(count, 0, 0, 0), Attributes(pline));
        dw_.dxfReal(43, pline.penWidth / 100.0);
        for (int i = 0; i < count; ++i)
            dxf_.writeVertex(dw_, DL_VertexData(pline.vertices[3 * i], pline.vertices[3 * i + 1], 0.0, 0.0));
    }

    void Write(const CGraphData::CGraphCircle& circle) {
        if (!Finite({circle.cx, circle.cy, circle.r})) return;
        dxf_.writeCircle(dw_, DL_CircleData(circle.cx, circle.cy, 0.0, circle.r), Attributes(circle));
    }

    // DXF arcs take degrees; the end may pass 360 where the entity's end was lifted above its start.
    void Write(const CGraphData::CGraphArc& arc) {
        const double start = arc.start * 180.0 / kPi;
        const double end = arc.end * 180.0 / kPi;
        if (!Finite({arc.cx, arc.cy, arc.r, start, end})) return;
        dxf_.writeArc(dw_, DL_ArcData(arc.cx, arc.cy, 0.0, arc.r, start, end), Attributes(arc));
    }

    // Inserted at its lower-left corner, aligned there too; the width factor is the character width
    // over the height (in single precision, as both are held). dxflib takes the rotation in radians
    // and writes degrees. The fixed-size flag is not looked at.
    void Write(const CGraphData::CGraphText& text) {
        const double widthFactor = text.charWidth / text.height;
        const double rotation = text.angle * kPi / 180.0;
        if (!Finite({text.x, text.y, text.height, widthFactor, rotation, rotation * 180.0 / kPi})) return;
        dxf_.writeText(dw_,
                       DL_TextData(text.x, text.y, 0.0, text.x, text.y, 0.0, text.height, widthFactor, 0, 0,
                                   0, GroupText(text.text), "Standard", rotation),
                       Attributes(text));
    }

private:
    DL_Dxf& dxf_;
    DL_WriterA& dw_;
};

template <typename Entity>
void WriteList(EntityWriter& out, const CGraphData::List<Entity>& list, DxfProgressSteps& steps) {
    for (const auto& entity : list) {
        if (entity) out.Write(*entity);
        steps.Step();
    }
}

void WriteHeader(DL_Dxf& dxf, DL_WriterA& dw, const CGraphData* planList) {
    dxf.writeHeader(dw);
    dw.dxfString(9, "$DWGCODEPAGE");
    dw.dxfString(3, "ANSI_936");
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (planList != nullptr) planList->GetExtent(&minX, &minY, &maxX, &maxY);
    dw.dxfString(9, "$EXTMIN");
    dw.dxfReal(10, minX);
    dw.dxfReal(20, minY);
    dw.dxfString(9, "$EXTMAX");
    dw.dxfReal(10, maxX);
    dw.dxfReal(20, maxY);
    dw.dxfString(9, "$PSVPSCALE");
    dw.dxfReal(40, 0.0);
    dw.sectionEnd();
}

void WriteTables(DL_Dxf& dxf, DL_WriterA& dw, DxfProgressSteps& steps) {
    dw.sectionTables();
    dxf.writeVPort(dw);

    double dashed[] = {12.7, -6.35};
    double dashDot[] = {12.7, -6.35, 0.0, -6.35};
    dw.tableLinetypes(5);
    dxf.writeLinetype(dw, DL_LinetypeData("BYBLOCK", "BYBLOCK", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("BYLAYER", "BYLAYER", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("DASHED", "Dashed __ __ __ __ __ __ __ __ __ __ __ __ __ _", 0, 2,
                                          19.05, dashed));
    dxf.writeLinetype(dw, DL_LinetypeData("DASHDOT", "Dash dot __ . __ . __ . __ . __ . __ . __ . __", 0, 4,
                                          25.4, dashDot));
    dw.tableEnd();

    // White (7), which dxflib writes for "by layer" (256) too, without telling so on the console.
    dw.tableLayers(kDrawingLayerCount + 1);
    dxf.writeLayer(dw, DL_LayerData("0", 0), DL_Attributes("", 7, -1, "CONTINUOUS", 1.0));
    for (int index = 0; index < kDrawingLayerCount; ++index) {
        dxf.writeLayer(dw, DL_LayerData(std::string(LayerName(static_cast<unsigned>(index))), 0, false),
                       DL_Attributes("", 7, -1, "CONTINUOUS", kDxfLineTypeScale));
        steps.Step();
    }
    dw.tableEnd();

    dw.tableStyle(1);
    dxf.writeStyle(dw, DL_StyleData("Standard", 0, 2.5, 1.0, 0.0, 0, 2.5, "txt", ""));
    dw.tableEnd();

    dxf.writeView(dw);
    dxf.writeUcs(dw);
    dw.tableAppid(1);
    dxf.writeAppid(dw, "ACAD");
    dw.tableEnd();
    dxf.writeDimStyle(dw, 1.0, 1.0, 1.0, 1.0, 1.0);
    dxf.writeBlockRecord(dw);
    dw.tableEnd();
    dw.sectionEnd();
}

void WriteBlocks(DL_Dxf& dxf, DL_WriterA& dw) {
    dw.sectionBlocks();
    for (const char* name : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
        dxf.writeBlock(dw, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(dw, name);
    }
    dw.sectionEnd();
}

// Room for the file at once: some 30 kB of tables, about 300 bytes an entity and 60 a polyline
// vertex in plan coordinates.
std::size_t ExpectedBytes(int listCount, const CGraphData* const* lists) {
    std::size_t bytes = 32768;
    for (int i = 0; i < listCount; ++i) {
        if (lists[i] == nullptr) continue;
        bytes += 300 * static_cast<std::size_t>(lists[i]->EntityCount());
        for (const auto& pline : lists[i]->plines)
            if (pline) bytes += 60 * pline->vertices.size() / 3;
    }
    return bytes;
}

// dxflib's header gives FFFF as the handle seed whatever the file holds; readers give new objects
// handles from the seed on, so it becomes the next handle the writer would give (hex, as handles are
// written).
void SetHandleSeed(std::string& dxf, unsigned long next) {
    const std::string_view variable = "\n$HANDSEED\n  5\n";
    const std::size_t at = dxf.find(variable);
    if (at == std::string::npos) return;
    const std::size_t from = at + variable.size();
    const std::size_t to = dxf.find('\n', from);
    if (to == std::string::npos) return;
    char hex[2 * sizeof next + 1];
    const int length = std::snprintf(hex, sizeof hex, "%lX", next);
    dxf.replace(from, to - from, hex, static_cast<std::size_t>(length));
}

} // namespace

int WriteDxf(DL_WriterA& writer, const DxfProgress& progress, int listCount, const CGraphData* const* lists,
             const CGraphData* planList) {
    if (lists == nullptr) return -1;
    const std::span<const CGraphData* const> shown(lists,
                                                   listCount > 0 ? static_cast<std::size_t>(listCount) : 0);
    std::int64_t total = kDrawingLayerCount;
    for (const CGraphData* list : shown)
        if (list != nullptr) total += list->EntityCount();
    DxfProgressSteps steps(progress, total);

    DL_Dxf dxf;
    WriteHeader(dxf, writer, planList);
    WriteTables(dxf, writer, steps);
    WriteBlocks(dxf, writer);

    writer.sectionEntities();
    EntityWriter out(dxf, writer);
    for (const CGraphData* list : shown) {
        if (list == nullptr) continue;
        WriteList(out, list->points, steps);
        WriteList(out, list->lines, steps);
        WriteList(out, list->plines, steps);
        WriteList(out, list->circles, steps);
        WriteList(out, list->arcs, steps);
        WriteList(out, list->texts, steps);
    }
    writer.sectionEnd();

    dxf.writeObjects(writer, "");
    dxf.writeObjectsEnd(writer);
    writer.dxfEOF();
    return 0;
}

int BuildDxf(std::string* out, const DxfProgress& progress, int listCount, const CGraphData* const* lists,
             const CGraphData* planList) {
    if (out == nullptr || lists == nullptr) return -1;
    try {
        DxfMemoryWriter writer;
        writer.Reserve(ExpectedBytes(listCount, lists));
        WriteDxf(writer, progress, listCount, lists, planList);
        std::string text = writer.TakeText();
        SetHandleSeed(text, writer.getNextHandle());
        *out = std::move(text);
    } catch (const std::bad_alloc&) {
        return kCommitFailed;
    }
    return 0;
}

int ExportDxf(const char* path, const DxfProgress& progress, int listCount, const CGraphData* const* lists,
              const CGraphData* planList) {
    if (path == nullptr || lists == nullptr) return -1;
    std::string bytes;
    if (BuildDxf(&bytes, progress, listCount, lists, planList) != 0) return kCommitFailed;
    const AtomicWriteResult written = WriteFileAtomically(
        path,
        std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    // A file only the folder's flush failed for is in place whole: it was written.
    if (written.Replaced()) return 0;
    return written.failedStep == AtomicWriteStep::kCreate ? -2 : kCommitFailed;
}

} // namespace ondrava
