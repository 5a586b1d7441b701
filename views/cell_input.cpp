// The kinds of the input pages' cells, by page and column, and the check of a typed text.
#include "views/cell_input.h"

#include "document/data_kind.h"
#include "model/route.h"
#include "platform/number_text.h"
#include "views/grid_text.h"

#include <cmath>
#include <optional>

namespace ondrava {
namespace {

// "and later" columns run to the end of the page.
constexpr int kLastColumn = 999;

// One kind for the columns first to last of a page (and of the pages down to lastPage, when given).
struct CellKindRange {
    int page;
    int firstCol;
    int lastCol;
    CellKind kind;
    // An emptied cell would store 0 in a measured or known value: it keeps its text instead.
    bool emptyRefused = false;
    int lastPage = 0;

    bool Covers(int dataKind, int col) const {
        const bool onPage = dataKind == page || (lastPage != 0 && dataKind <= page && dataKind >= lastPage);
        return onPage && col >= firstCol && col <= lastCol;
    }
};

using enum CellKind;

const CellKindRange kKinds[] = {
    // Points: name and remark are text.
    {DK_CONTROL_POINTS, 2, 4, kCoordinate},
    {DK_LEVEL_KNOWN_POINTS, 2, 4, kCoordinate, true},
    {DK_NET_KNOWN_POINTS, 2, 4, kCoordinate, true},
    // Broken chains: front and back stations, typed as plain numbers.
    {DK_BREAK_CHAINS, 1, 2, kLength},
    // Alignment.
    {DK_JD_LINE, 2, 3, kCoordinate},
    {DK_JD_LINE, 4, 4, kLength},
    {DK_JD_LINE, 5, 5, kRadius},
    {DK_JD_LINE, 6, 6, kLength},
    {DK_JD_LINE, 7, 8, kRadius},
    {DK_ELEMENT_LINE, 1, 1, kLength},
    {DK_ELEMENT_LINE, 2, 2, kChainage},
    {DK_ELEMENT_LINE, 3, 3, kLength},
    {DK_ELEMENT_LINE, 4, 4, kAngle},
    {DK_ELEMENT_LINE, 6, 7, kRadius},
    // Profile.
    {DK_PROFILE, 1, 1, kChainage},
    {DK_PROFILE, 2, 2, kCoordinate},
    {DK_PROFILE, 3, 3, kRadius},
    // Cross section and its changes along the road.
    {DK_TRANSECT, 2, 2, kLength},
    {DK_TRANSECT, 3, 3, kNumber},
    {DK_TRANSECT, 4, 5, kLength},
    {DK_PLATE_WIDTH, 1, 1, kChainage},
    {DK_PLATE_WIDTH, 3, kLastColumn, kLength},
    {DK_PLATE_SLOPE, 1, 1, kChainage},
    {DK_PLATE_SLOPE, 3, kLastColumn, kNumber},
    // Tunnels.
    {DK_TUNNEL_EXCAVATION, 1, 2, kLength, false, DK_TUNNEL_LINING},
    {DK_TUNNEL_EXCAVATION, 3, 3, kRadius, false, DK_TUNNEL_LINING},
    {DK_TUNNEL_EXCAVATION, 4, 4, kAngle, false, DK_TUNNEL_LINING},
    {DK_TUNNEL_POINTS, 2, 3, kLength},
    {DK_TUNNEL_TEMPLATES_FIXED, 1, 1, kNumber},
    {DK_TUNNEL_TEMPLATES_FIXED, 5, 7, kLength},
    {DK_TUNNEL_TEMPLATES, 1, 1, kChainage},
    {DK_TUNNEL_TEMPLATES, 6, 7, kLength},
    {DK_TUNNEL_OFFSET, 1, 1, kChainage},
    {DK_TUNNEL_OFFSET, 3, 3, kLength},
    // Side slopes: the step values are widths, heights, slopes or ratios by the step's type.
    {DK_SLOPE_PARAMS, 1, 1, kChainage},
    {DK_SLOPE_TEMPLATE, 2, 6, kNumber},
    // Bridges and structures; a wing wall's column 8 is its turning angle, the others' a length.
    {DK_PIER_LAYOUT, 2, 2, kChainage},
    {DK_PIER_LAYOUT, 3, 3, kAngle},
    {DK_PIER_LAYOUT, 4, 4, kLength},
    {DK_PIER_LAYOUT, 7, 7, kCoordinate},
    {DK_PIER_TEMPLATES, 3, 4, kCoordinate},
    {DK_PIER_TEMPLATES, 5, 5, kLength},
    {DK_CONSTRUCTS, 1, 1, kChainage},
    {DK_CONSTRUCTS, 4, 4, kAngle},
    {DK_CONSTRUCTS, 5, 7, kLength},
    {DK_CONSTRUCTS, 8, 8, kNumber},
    {DK_CONSTRUCTS, 9, 9, kCoordinate},
    {DK_CONSTRUCTS, 10, 10, kNumber},
    // Computation pages: an empty station or offset is 0.
    {DK_FORWARD, 1, 1, kChainage},
    {DK_FORWARD, 2, 2, kLength},
    {DK_INVERSE, 2, 4, kCoordinate},
    {DK_SECTION_QUERY, 1, 1, kChainage},
    // Measured sections: height and position in the section, offset and elevation.
    {DK_TUNNEL_MEASURED, 1, 2, kLength, true},
    {DK_SECTION_MEASURED, 1, 1, kLength, true},
    {DK_SECTION_MEASURED, 2, 2, kCoordinate, true},
};

const CellKindRange* FindRange(int dataKind, int col) {
    for (const CellKindRange& range : kKinds)
        if (range.Covers(dataKind, col)) return &range;
    return nullptr;
}

} // namespace

CellKind InputCellKind(int dataKind, int col) {
    const CellKindRange* range = FindRange(dataKind, col);
    return range != nullptr ? range->kind : kText;
}

QString CellTextRefusal(const CRoute* route, int dataKind, int col, const QString& text) {
    const CellKindRange* range = FindRange(dataKind, col);
    if (range == nullptr || range->kind == kText) return {};
    const QString expected = range->kind == kChainage ? QStringLiteral("请输入桩号或数字(如K1+234.5)")
                                                      : QStringLiteral("请输入数字");
    if (text.trimmed().isEmpty()) return range->emptyRefused ? expected : QString();
    const std::string gbk = QStringToAnsi(text);
    const std::optional<double> value =
        range->kind == kChainage && route != nullptr ? route->ReadStation(gbk) : ParseWholeNumberC(gbk);
    if (!value) return expected;
    if (!(std::fabs(*value) <= kLargestTypedValue)) return QStringLiteral("数值超出范围(±1e9)");
    return {};
}

} // namespace ondrava
