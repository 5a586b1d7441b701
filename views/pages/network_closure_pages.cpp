// The closure tables of the control network's plane adjustment. The pages take the engines in any
// state: without an adjustment, or with values that are not finite.
#include "views/pages/network_closure_pages.h"

#include "views/ondrava_pc_view.h"
#include "views/pages/page_registry.h"

#include "adjust/net_adjust.h"
#include "adjust/plane_network.h"
#include "document/ondrava_pc_doc.h"
#include "model/geometry.h"
#include "platform/ui/text_utilities_qt.h"
#include "views/grid_text.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "views/pages/network_page_text.h"

using namespace ondrava;
using namespace ondrava::network_pages;

// ---- Closure tables ----

void ondrava::NetworkClosurePages::FillTriangleClosurePage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    // The grid starts with its header row alone; column 0 has no text and holds each row's item
    // data, so the five titled columns start at 1.
    if (!SetGridSize(1, 6)) return;
    CGridCtrl& grid = *Grid();
    grid.SetFixedColumnCount(1);
    LayColumns(grid,
               {{"三角形点号", 300}, {"内角和", 150}, {"闭合差(秒)", 100}, {"限差(秒)", 80}, {"备注", 120}},
               1);
    const CPlaneAdjust& engine = doc->m_planeNet.PlaneEngine();
    const double limit = doc->m_planeNet.Settings().triangleLimit;
    const auto& triangles = engine.Triangles();
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const NET_TRIANGLE& triangle = triangles[t];
        const int row = InsertGridRow(-1);
        // When a row cannot be added the page ends there, and the rows already filled stay.
        if (row < 0) return;
        grid.SetItemData(row, 0, static_cast<long long>(t));
        SetCellText(grid, row, 1, JoinedNames(engine, {triangle.a, triangle.d, triangle.b}), kLeftAligned);
        SetCellText(grid, row, 2, AngleText(triangle.angleSum));
        // Judged as shown, to the hundredth of a second: a closed triangle reads "+0.00" and is
        // never over a limit of 0, whatever the rounding left of its angles.
        const double closure = std::round((triangle.angleSum - 180.0) * 3600.0 * 100.0) / 100.0;
        // The sign comes from the rounded value: an angle sum of 179.999 degrees gives "-3.60",
        // while a closure of -0.004 seconds rounds to negative zero, which is not below 0.0, and
        // reads "+0.00".
        SetCellText(grid, row, 3,
                    closure < 0.0 ? FormatQ("-%3.2f", std::fabs(closure))
                                  : FormatQ("+%3.2f", std::fabs(closure)));
        SetCellText(grid, row, 4, FormatQ("%3.1f", limit));
        // Only magnitudes count, so a limit entered as negative works like its positive, and a
        // closure equal to the limit passes. With a limit of 3.5, a closure of -3.60 is marked.
        if (std::fabs(closure) > std::fabs(limit)) {
            SetCellText(grid, row, 5, kExceeded);
            grid.SetItemBkColour(row, 3, kExceededColour);
        }
    }
}

void ondrava::NetworkClosurePages::FillAzimuthClosurePage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    if (!SetGridSize(1, 6)) return;
    CGridCtrl& grid = *Grid();
    grid.SetFixedColumnCount(1);
    LayColumns(grid, {{"方位角点号序列", 0}, {"内角数", 0}, {"闭合差(秒)", 0}, {"限差(秒)", 0}, {"备注", 0}},
               1);
    const CPlaneAdjust& engine = doc->m_planeNet.PlaneEngine();
    const double coefficient = doc->m_planeNet.Settings().azimuthCoefficient;
    const auto& routes = engine.AzimuthRoutes();
    for (std::size_t r = 0; r < routes.size(); ++r) {
        const NET_AZIMUTH_ROUTE& route = routes[r];
        // Chains without points get no row, so grid rows and chain indexes can drift apart; the
        // item data set below is the way back to the chain.
        if (route.points.empty()) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, static_cast<long long>(r));
        // The two end points carry no counted angle: a chain of 6 points has 4.
        const int angles = static_cast<int>(route.points.size()) - 2;
        const double closure = route.closure * 3600.0;
        // The limit grows with the square root of the angle count: 4 angles and a coefficient of 5
        // allow 10.0 seconds. The clamp keeps a chain of a single point, whose count is -1, from
        // asking for the root of a negative number.
        const double limit = std::sqrt(std::max(0, angles)) * coefficient;
        SetCellText(grid, row, 1, JoinedNames(engine, route.points), kTopLeftAligned);
        SetCellText(grid, row, 2, FormatQ("%d", angles));
        SetCellText(grid, row, 3, FormatQ("%5.2f", closure));
        SetCellText(grid, row, 4, FormatQ("%4.1f", limit));
        // The closure is compared unrounded here, unlike the triangles, so one of 10.004 against a
        // limit of 10 shows as "10.00" and is still marked.
        if (std::fabs(closure) > limit) {
            SetCellText(grid, row, 5, kExceeded);
            grid.SetItemBkColour(row, 3, kExceededColour);
        }
    }
}

void ondrava::NetworkClosurePages::FillTraverseClosurePage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    // No column is set aside for row heads: the point names stand in column 0, the cell that also
    // carries the item data.
    if (!SetGridSize(1, 9)) return;
    CGridCtrl& grid = *Grid();
    LayColumns(grid,
               {{"点号序列", 0},
                {"导线边数", 0},
                {"导线长度(m)", 0},
                {"fx(mm)", 0},
                {"fy(mm)", 0},
                {"f(mm)", 0},
                {"相对精度", 0},
                {"限差", 0},
                {"备注", 0}},
               0);
    const CPlaneAdjust& engine = doc->m_planeNet.PlaneEngine();
    const double limit = doc->m_planeNet.Settings().traverseLimit;
    const auto& traverses = engine.Traverses();
    for (std::size_t t = 0; t < traverses.size(); ++t) {
        const NET_TRAVERSE& traverse = traverses[t];
        if (traverse.points.empty()) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, static_cast<long long>(t));
        // The closure is the length of the vector (fx, fy) in metres, shown in millimetres. With
        // fx 0.003, fy 0.004 and a length of 500, f is 0.005 and the precision 1/100000.
        const double f = std::sqrt(traverse.fx * traverse.fx + traverse.fy * traverse.fy);
        const double ratio = traverse.length / f;
        // A traverse that closes exactly, or so nearly that the ratio exceeds any integer, is within
        // every limit.
        const bool exact = f == 0.0 || ratio >= kExactRatio;
        // Meaningful only when the traverse is not exact; both uses below test that first, since
        // an f of zero leaves no finite ratio.
        const int denominator = SaturateToInt(ratio);
        SetCellText(grid, row, 0, JoinedNames(engine, traverse.points), kLeftAligned);
        SetCellText(grid, row, 1, FormatQ("%d", static_cast<int>(traverse.points.size()) - 2));
        SetCellText(grid, row, 2, FormatQ("%6.2f", traverse.length));
        SetCellText(grid, row, 3, FormatQ("%6.2f", traverse.fx * 1000.0));
        SetCellText(grid, row, 4, FormatQ("%6.2f", traverse.fy * 1000.0));
        SetCellText(grid, row, 5, FormatQ("%6.2f", f * 1000.0));
        SetCellText(grid, row, 6, exact ? QStringLiteral("1/∞") : FormatQ("1/%d", denominator));
        // The limit is kept as a denominator, 2000 standing for 1/2000. Zero means that none is
        // set: the cell stays blank, and the test below finds nothing to exceed.
        if (limit != 0.0) SetCellText(grid, row, 7, FormatQ("1/%d", SaturateToInt(limit)));
        // A larger denominator is the stricter precision, so the comparison runs the other way
        // from the two pages above: 1/8000 exceeds a limit of 10000, while 1/10000 still passes.
        if (!exact && limit > static_cast<double>(denominator)) {
            SetCellText(grid, row, 8, kExceeded);
            grid.SetItemBkColour(row, 6, kExceededColour);
        }
    }
}

// ---- The page's calls ----

void ondrava::NetworkClosurePages::Fill(int kind) {
    // A kind other than these three leaves the grid as it was.
    if (kind == DK_TRAVERSE_CLOSURE) FillTraverseClosurePage();
    if (kind == DK_TRIANGLE_CLOSURE) FillTriangleClosurePage();
    if (kind == DK_AZIMUTH_CLOSURE) FillAzimuthClosurePage();
}
