/*
 * Copies drawing lists into a CAD program through a link, entity by entity, and reports the
 * percentage done. For each list a ListExport first creates the layers and loads the line types,
 * because the entities refer to them by name, then adds lines, polylines, circles, arcs and texts
 * in that order. Entities with unusable geometry are skipped and still count as done, whereas a
 * refusal by the program ends the run with 0. What was added before a refusal is not removed here.
 */
#include "drawing/acad_export.h"

#include "drawing/layer_table.h"
#include "platform/text_codec.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

namespace ondrava {
namespace {

// Closer than this in both x and y, two points are one for the CAD program.
constexpr double kSamePointTolerance = 1e-4;
// Compared with the absolute radius, so a negative radius is judged by its size.
constexpr double kSmallestCircleRadius = 0.001;
constexpr double kLineTypeScale = 0.1;
constexpr const char* kLineTypeFile = "acad.lin";

bool AllFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// The percentage done, told when it changes. A value told directly counts as the last one told.
class ExportProgress {
public:
    ExportProgress(const AcadExportProgress& progress, long long totalSteps)
        : progress_(progress), total_(totalSteps) {}

    void Step() {
        ++done_;
        // Whole percent, rounded down: of 300 steps, the first two give 0 and the third gives 1.
        const int percent = static_cast<int>(done_ * 100 / total_);
        if (percent != last_) Tell(percent);
    }
    void Tell(int percent) {
        last_ = percent;
        if (progress_) progress_(percent);
    }

private:
    const AcadExportProgress& progress_;
    long long total_;
    long long done_ = 0;
    // No percentage equals -1, so the first step is reported even when it comes to 0.
    int last_ = -1;
};

// One run over one list. It holds references to the link, the list and the progress callback, so
// all three must outlive it.
class ListExport {
public:
    // The total counts one step per layer besides the entities, so it is above zero even for an
    // empty list and Step can divide by it.
    ListExport(CAcadLink& link, const AcadExportProgress& progress, const CGraphData& list)
        : link_(link), list_(list),
          progress_(progress,
                    static_cast<long long>(list.points.size() + list.lines.size() + list.plines.size() +
                                           list.circles.size() + list.arcs.size() + list.texts.size()) +
                        kDrawingLayerCount) {}

    // Returns 1 when the whole list was handled and 0 at the first refused entity; in that case
    // 100 is not reported.
    int Run() {
        AddLayers();
        // Either may be loaded in the drawing already: the one there serves as well.
        link_.LoadLineType("DASHED", kLineTypeFile);
        link_.LoadLineType("DASHDOT", kLineTypeFile);

        // Points add nothing to the CAD drawing; they are stepped through because the total
        // includes them.
        for (std::size_t i = 0; i < list_.points.size(); ++i)
            progress_.Step();
        progress_.Tell(10);
        for (const auto& line : list_.lines) {
            if (!AddLine(*line)) return 0;
            progress_.Step();
        }
        progress_.Tell(10);
        for (const auto& pline : list_.plines) {
            if (!AddPolyline(*pline)) return 0;
            progress_.Step();
        }
        for (const auto& circle : list_.circles) {
            if (!AddCircle(*circle)) return 0;
            progress_.Step();
        }
        for (const auto& arc : list_.arcs) {
            if (!AddArc(*arc)) return 0;
            progress_.Step();
        }
        for (const auto& text : list_.texts) {
            if (!AddText(*text)) return 0;
            progress_.Step();
        }
        progress_.Tell(100);
        return 1;
    }

private:
    void AddLayers() {
        for (int i = 0; i < kDrawingLayerCount; ++i) {
            // The names are kept as UTF-8 for SetLook, which looks them up by layer number, so
            // this must run before the first entity is added.
            layerNames_[i] = GbkToUtf8(LayerName(static_cast<unsigned>(i)));
            // A layer the program refuses leaves its entities on the current layer.
            if (!layerNames_[i].empty()) link_.AddLayer(layerNames_[i]);
            progress_.Step();
        }
    }

    // Colour and layer on every entity added; the line type with its scale on all but texts.
    void SetLook(const CGraphData::CGraphBase& entity, bool withLineType) {
        // These setters name no entity, so SetLook has to follow directly after the successful add
        // it belongs to.
        link_.SetColour(CadColourIndex(entity.colour));
        // A layer number outside the table would index past layerNames_; such an entity goes to
        // layer "0", which AutoCAD drawings have by default.
        const bool known = entity.layer >= 0 && entity.layer < kDrawingLayerCount;
        link_.SetLayer(known ? layerNames_[entity.layer] : std::string("0"));
        if (!withLineType) return;
        link_.SetLineTypeScale(kLineTypeScale);
        link_.SetLineType(CadLineType(entity.penStyle));
    }

    // Each answers false only when the program refused an entity; one left out is true.
    bool AddLine(const CGraphData::CGraphLine& line) {
        if (!AllFinite({line.x1, line.y1, line.x2, line.y2})) return true;
        if (std::fabs(line.x1 - line.x2) < kSamePointTolerance &&
            std::fabs(line.y1 - line.y2) < kSamePointTolerance)
            return true;
        if (!link_.AddLine({line.x1, line.y1, 0.0}, {line.x2, line.y2, 0.0})) return false;
        SetLook(line, true);
        return true;
    }

    // Builds a flat list x, y, x, y without repeated neighbours. One vertex that is not finite
    // drops the whole polyline, not just that vertex.
    bool AddPolyline(const CGraphData::CGraphPline& pline) {
        const int count = pline.VertexCount();
        std::vector<double> kept;
        kept.reserve(2 * static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Each vertex takes three values, of which the first two are x and y; the third is not
            // passed on.
            const double x = pline.vertices[3 * static_cast<std::size_t>(i)];
            const double y = pline.vertices[3 * static_cast<std::size_t>(i) + 1];
            if (!AllFinite({x, y})) return true;
            // The comparison is with the last vertex kept, not the last one read, so small steps
            // add up: of x = 0, 0.00006 and 0.00012 at equal y, the second is dropped and the
            // third is kept.
            if (!kept.empty() && std::fabs(x - kept[kept.size() - 2]) < kSamePointTolerance &&
                std::fabs(y - kept.back()) < kSamePointTolerance)
                continue;
            kept.push_back(x);
            kept.push_back(y);
        }
        // Fewer than four numbers means fewer than two distinct points, which make no line.
        if (kept.size() < 4) return true;
        if (!link_.AddPolyline(kept)) return false;
        SetLook(pline, true);
        return true;
    }

    bool AddCircle(const CGraphData::CGraphCircle& circle) {
        if (!AllFinite({circle.cx, circle.cy, circle.r})) return true;
        if (std::fabs(circle.r) < kSmallestCircleRadius) return true;
        if (!link_.AddCircle({circle.cx, circle.cy, 0.0}, circle.r)) return false;
        SetLook(circle, true);
        return true;
    }

    bool AddArc(const CGraphData::CGraphArc& arc) {
        // The start and end angles go to the link unchanged, unlike the text angle, which is
        // converted.
        if (!AllFinite({arc.cx, arc.cy, arc.r, arc.start, arc.end})) return true;
        if (!link_.AddArc({arc.cx, arc.cy, 0.0}, arc.r, arc.start, arc.end)) return false;
        SetLook(arc, true);
        return true;
    }

    bool AddText(const CGraphData::CGraphText& text) {
        const double height = text.height;
        const double charWidth = text.charWidth;
        // Without height the width factor is not finite, and the DXF file leaves such a text out too.
        if (!AllFinite({text.x, text.y, text.angle, height, charWidth}) || height == 0.0) return true;
        if (!link_.AddText(GbkToUtf8(text.text), {text.x, text.y, 0.0}, height)) return false;
        // The list holds text angles in degrees and the link takes radians: 90 becomes about
        // 1.5708.
        link_.SetTextRotation(text.angle * std::numbers::pi / 180.0);
        // The width factor is relative to the height: a character width of 2.0 at height 2.5 gives
        // 0.8.
        link_.SetTextWidthFactor(charWidth / height);
        SetLook(text, false);
        return true;
    }

    CAcadLink& link_;
    const CGraphData& list_;
    ExportProgress progress_;
    std::string layerNames_[kDrawingLayerCount];
};

} // namespace

int ExportGraphDataToAcad(CAcadLink& link, const AcadExportProgress& progress, const CGraphData& list) {
    return ListExport(link, progress, list).Run();
}

// Chooses the lists by drawListSet: 1 is the plan, 2 the detail, 3 both; other values export
// nothing and return 0.
int ExportDrawingToAcad(CAcadLink& link, const AcadExportProgress& progress, const CGraphData& plan,
                        const CGraphData& detail, int drawListSet) {
    switch (drawListSet) {
    case 1:
        return ExportGraphDataToAcad(link, progress, plan);
    case 2:
        return ExportGraphDataToAcad(link, progress, detail);
    // The detail follows only when the plan succeeded. Each list is a run of its own, so the
    // layers are requested again and the percentage starts over.
    case 3:
        return ExportGraphDataToAcad(link, progress, plan) == 1
                   ? ExportGraphDataToAcad(link, progress, detail)
                   : 0;
    default:
        return 0;
    }
}

} // namespace ondrava
