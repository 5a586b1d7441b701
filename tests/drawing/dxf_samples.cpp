// Writes the DXF files that dxf_check.py reads back, into the folder named by the one argument. Every
// text is GBK, as the drawing holds it.

#include "drawing/dxf_export.h"
#include "platform/text_codec.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

using ondrava::ExportDxf;
using ondrava::Utf8ToGbk;

constexpr int kRed = 0x0000FF;
constexpr int kGrey = 0x808080;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool Export(const std::string& folder, const char* name, const CGraphData& list, const CGraphData& plan) {
    const CGraphData* lists[] = {&list};
    const std::string path = folder + "/" + name;
    const int result = ExportDxf(path.c_str(), nullptr, 1, lists, &plan);
    if (result != 0) std::fprintf(stderr, "%s: ExportDxf gave %d\n", path.c_str(), result);
    return result == 0;
}

void AddPolyline(CGraphData& list, int penWidth, double y) {
    const double vertices[] = {0, y, 0, 10, y, 0, 20, y + 5, 0};
    list.AddPline(0, penWidth, 0, 8, 1, 3, vertices, 0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];

    // Only the plan's box counts in the header, though the plan is not exported.
    CGraphData plan;
    plan.AddLine(0, 1, 0, 15, 1, 100, 200, 300, 400);
    const CGraphData nothing;
    bool written = Export(folder, "empty.dxf", nothing, plan);

    CGraphData entities;
    entities.AddLine(kRed, 1, 3, 11, 1, 0, 0, 10, 5);
    AddPolyline(entities, 50, 0);
    AddPolyline(entities, 2, 10);
    entities.AddArc(0, 1, 0, 2, 1, 0, 5, 5, 3, 6.1087, 6.4577);
    entities.AddText(0, 3, 1, 2.0f, 1.0f, "K1+200", 0, 1, 2, 90);
    entities.AddText(kRed, 22, 1, 3.0f, 3.0f, Utf8ToGbk("开挖轮廓线 左侧 K1+200.000").c_str(), 0, 4, 5, 0);
    entities.AddLine(0x00FFFF, 1, 0, 99, 1, 0, 0, -10, -5);
    entities.AddCircle(0x00FF00, 1, 0, 18, 1, 0, 7, 8, 2.5);
    written = Export(folder, "entities.dxf", entities, plan) && written;

    CGraphData grey;
    grey.AddLine(kGrey, 1, 0, 0, 1, 0, 0, -10, -5);
    written = Export(folder, "grey.dxf", grey, plan) && written;

    // What no builder makes: values that are not finite, a text far too long with line breaks, a
    // polyline without vertices and one of a single vertex, empty slots, layers outside the table.
    CGraphData hostile;
    hostile.AddLine(0, 1, 0, 1, 1, kNaN, 0, 1, 1);
    hostile.AddLine(0, 1, 0, -1, 1, 0, 0, 1, 1);
    hostile.AddCircle(0, 1, 0, 1, 1, 0, 0, 0, INFINITY);
    hostile.AddArc(0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 1e308);
    hostile.AddText(0, 1, 1, 0.0f, 1.0f, "zero height", 0, 0, 0, 0);
    hostile.AddText(0, 1, 1, 1.0f, 1.0f, "huge angle", 0, 0, 0, 1e308);
    CGraphData::CGraphText& longText = *hostile.AddText(0, 1, 1, 1.0f, 1.0f, "long", 0, 0, 0, 0);
    longText.text = std::string(400, 'a') + "\r\n" + std::string(400, 'b');
    hostile.plines.push_back(std::make_unique<CGraphData::CGraphPline>());
    const double oneVertex[] = {1, 2, 0};
    hostile.AddPline(0, 1, 0, 1, 1, 1, oneVertex, 0);
    hostile.lines.push_back(nullptr);
    written = Export(folder, "hostile.dxf", hostile, nothing) && written;

    // More handles than four hex digits hold.
    CGraphData many;
    for (int i = 0; i < 0x10000 + 500; ++i)
        many.AddLine(0, 1, 0, 1, 1, i, 0, i, 1);
    written = Export(folder, "many.dxf", many, nothing) && written;

    return written ? 0 : 1;
}
