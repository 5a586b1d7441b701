// The record-file pages of the field records: the calculator's point, station, inverse, slope,
// tunnel and subgrade design files shown as read-only tables.
//
// A page shows the document's record file only when the file fits it (its path ends with the page's
// pattern, its kind is one the page reads); otherwise the grid stays empty. The cell texts come from
// files/record_rows.h; here they are laid out, a row of the grid for each group of records, with the
// index of the row's first record as the item data of column 0. Rows stop at grid row 1000.
#include "views/pages/record_pages.h"

#include "views/ondrava_pc_view.h"
#include "views/pages/page_registry.h"

#include "document/ondrava_pc_doc.h"
#include "files/record_file.h"
#include "files/record_rows.h"
#include "views/grid_text.h"

#include <span>
#include <vector>

namespace {

using ondrava::RecordCells;

// A first column whose width the page does not give would keep the 30 of a row-number column.
constexpr int kNameWidth = 120;

void PutCells(CGridCtrl& grid, int row, const RecordCells& cells) {
    for (std::size_t col = 0; col < cells.size(); ++col)
        if (!cells[col].empty())
            ondrava::SetCellText(grid, row, static_cast<int>(col), AnsiToQString(cells[col]));
}

// The file's path ends with the pattern of `kind`.
bool FitsPattern(const CPointFile& file, int kind) {
    char pattern[8];
    ondrava::GetDataFilePattern(pattern, kind);
    return ondrava::PathFitsPattern(file.Path(), pattern);
}

// Appends a row for each whole group of `perRow` records from record `first` on, until grid row
// 1000 or a row that cannot be added. `cells` makes a row's texts from its records and whether it is
// the first row.
template <typename Cells>
void AppendRecordRows(COndravaPcView& view, const CPointFile& file, int first, int perRow, Cells cells) {
    CGridCtrl& grid = *view.Grid();
    const int count = ondrava::PageRecordCount(file);
    std::vector<COORDINATE> records(perRow);
    bool firstRow = true;
    for (int index = first; index <= count - perRow; index += perRow) {
        for (int k = 0; k < perRow; ++k)
            file.GetRecord(&records[k], index + k);
        const int row = view.InsertGridRow(-1);
        if (row < 0) return;
        PutCells(grid, row, cells(std::span<const COORDINATE>(records), firstRow));
        grid.SetItemData(row, 0, index);
        firstRow = false;
        if (row >= ondrava::kLastRecordRow) return;
    }
}

} // namespace

void ondrava::RecordPages::FillRecordPointPage() {
    const CPointFile& file = GetDocument()->m_recordFile;
    if (!FitsPattern(file, DFK_POINT_RECORDS) || !SetGridSize(1, 5)) return;
    const int kind = file.Kind();
    const bool xyz = kind == DFK_POINTS_XYZ;
    ondrava::LayHeader(*Grid(),
                       {{"点名", 120},
                        {xyz ? "坐标X(m)" : "实测桩号", 120},
                        {xyz ? "坐标Y(m)" : "中偏(左-右+)", 120},
                        {kind == DFK_POINTS_HEIGHT_DIFFERENCE ? "与中桩高差(m)"
                         : kind == DFK_POINTS_CHAINAGE_OFFSET ? "点高程(m)"
                                                              : "坐标Z(m)",
                         0},
                        {kind == DFK_POINTS_HEIGHT_DIFFERENCE ? "与中桩高差(m)" : "属性", 110}},
                       0);
    AppendRecordRows(view_, file, 0, 1,
                     [](std::span<const COORDINATE> r, bool) { return ondrava::PointRecordCells(r[0]); });
}

void ondrava::RecordPages::FillRecordStationPage() {
    const CPointFile& file = GetDocument()->m_recordFile;
    const int kind = file.Kind();
    const int perRow = ondrava::StationRecordsPerRow(kind);
    if (perRow == 0 || !FitsPattern(file, kind)) return;
    const int columns = ondrava::StationColumnCount(kind);
    if (!SetGridSize(1, columns)) return;
    CGridCtrl& grid = *Grid();
    ondrava::LayHeader(
        grid, {{"桩号(m)", 120}, {"坐标X(m)", 120}, {"坐标Y(m)", 120}, {"设计高程", 0}, {"方位角", 110}}, 0);
    std::vector<const char*> more;
    if (kind == DFK_STATIONS_WITH_EDGES)
        more = {"左宽(m)", "坐标X(m)", "坐标Y(m)", "设计高程", "右宽(m)", "坐标X(m)", "坐标Y(m)", "设计高程"};
    else if (kind == DFK_STATIONS_TEN_COLUMNS)
        more = {"距中(m)", "坐标X(m)", "坐标Y(m)", "设计高程"};
    for (std::size_t i = 0; i < more.size(); ++i)
        ondrava::SetCellText(grid, 0, 5 + static_cast<int>(i), QString::fromUtf8(more[i]));
    ondrava::SetCellText(grid, 0, columns - 1, QStringLiteral("备注"));
    AppendRecordRows(view_, file, 0, perRow, [kind](std::span<const COORDINATE> r, bool firstRow) {
        return ondrava::StationRecordCells(kind, r, firstRow);
    });
}

void ondrava::RecordPages::FillRecordInversePage() {
    const CPointFile& file = GetDocument()->m_recordFile;
    if (file.Kind() != DFK_COORDINATE_INVERSE || !SetGridSize(1, 9)) return;
    ondrava::LayHeader(*Grid(),
                       {{"点名", 120},
                        {"坐标X(m)", 120},
                        {"坐标Y(m)", 120},
                        {"坐标Z(m)", 120},
                        {"桩号", 120},
                        {"偏距(左-右+)", 110},
                        {"设计高程(m)", 120},
                        {"点高(m)", 120},
                        {"填挖值(填+挖-)", 120}},
                       0);
    AppendRecordRows(view_, file, 0, 2, [](std::span<const COORDINATE> r, bool) {
        return ondrava::InverseRecordCells(r[0], r[1]);
    });
}

void ondrava::RecordPages::FillRecordSlopePage() {
    const CPointFile& file = GetDocument()->m_recordFile;
    if (!FitsPattern(file, DFK_SLOPE_INVERSE) || !SetGridSize(1, 14)) return;
    ondrava::LayHeader(*Grid(),
                       {{"点名", kNameWidth},
                        {"坐标X(m)", 0},
                        {"坐标Y(m)", 0},
                        {"坐标Z(m)", 0},
                        {"桩号", 0},
                        {"偏距(左-右+)", 0},
                        {"设计高程(m)", 0},
                        {"边桩宽(m)", 0},
                        {"边桩高(m)", 0},
                        {"填挖值(填-挖+)", 0},
                        {"模板名", 0},
                        {"位置", 0},
                        {"移动(外+中-)", 0},
                        {"坡面高程(m)", 0}},
                       0);
    AppendRecordRows(view_, file, 0, 3, [](std::span<const COORDINATE> r, bool) {
        return ondrava::SlopeRecordCells(r[0], r[1], r[2]);
    });
}

void ondrava::RecordPages::FillRecordTunnelPage() {
    const CPointFile& file = GetDocument()->m_recordFile;
    if (!FitsPattern(file, DFK_TUNNEL_INVERSE) || !SetGridSize(1, 18)) return;
    ondrava::LayHeader(*Grid(),
                       {{"点名", kNameWidth},
                        {"坐标X(m)", 0},
                        {"坐标Y(m)", 0},
                        {"坐标Z(m)", 0},
                        {"桩号", 0},
                        {"偏距(左-右+)", 0},
                        {"中心坐标X", 0},
                        {"中心坐标Y", 0},
                        {"设计高程(m)", 0},
                        {"径向(超-欠+)", 0},
                        {"纵向(下-上+)", 0},
                        {"横向(左-右+)", 0},
                        {"断面类型", 0},
                        {"起模名", 0},
                        {"终模名", 0},
                        {"层厚(m)", 0},
                        {"中心线偏移(m)", 0},
                        {"拱高(m)", 0}},
                       0);
    AppendRecordRows(view_, file, 0, 4, [](std::span<const COORDINATE> r, bool) {
        return ondrava::TunnelRecordCells(r[0], r[1], r[2], r[3]);
    });
}

void ondrava::RecordPages::FillSubgradePage() {
    COndravaPcDoc* doc = GetDocument();
    const CPointFile& file = doc->m_recordFile;
    ondrava::SubgradePage page;
    if (!FitsPattern(file, DFK_SUBGRADE_DESIGN) || !ondrava::ReadSubgradePage(file, &page)) return;
    // The header's marker type and design-line offset go to the drawing request.
    doc->m_nCurrentRecord = page.layout.markerType;
    doc->m_dSectionStation = page.layout.designLineOffset;
    if (!SetGridSize(3, ondrava::SubgradeColumnCount(page))) return;
    CGridCtrl& grid = *Grid();
    grid.SetFixedRowCount(3);
    ondrava::SetCellText(grid, 0, 0, QStringLiteral("桩号(m)"));
    ondrava::SetCellText(grid, 0, 1, QStringLiteral("设计高程"));
    // Row 2 under the station names the standard values of the plates beside it.
    ondrava::SetCellText(grid, 2, 0, QStringLiteral("标准横断面"));
    grid.SetFixedCellCombine(0, 0, 2, 1);
    grid.SetFixedCellCombine(0, 1, 3, 1);
    grid.SetColumnWidth(0, kNameWidth);

    PutCells(grid, 0, ondrava::SubgradeNameCells(page));
    PutCells(grid, 2, ondrava::SubgradeStandardCells(page));
    const bool ownWidths = ondrava::SubgradeWidthsAreOwn(page.layout.mode);
    const bool elevations = ondrava::SubgradeHeightsAreRelative(page.layout.mode);
    for (int group : page.plates.groups) {
        if (group < 0) continue;
        const int col = 2 + 3 * group;
        grid.SetFixedCellCombine(0, col, 1, 3);
        ondrava::SetCellText(grid, 1, col,
                             ownWidths ? QStringLiteral("板块宽度(m)") : QStringLiteral("距中线(m)"));
        ondrava::SetCellText(grid, 1, col + 1, QStringLiteral("板块坡度(%)"));
        ondrava::SetCellText(grid, 1, col + 2,
                             elevations ? QStringLiteral("设计高程") : QStringLiteral("与设计高高差(m)"));
    }
    AppendRecordRows(
        view_, file, 1 + page.layout.plates, page.layout.plates,
        [&page](std::span<const COORDINATE> r, bool) { return ondrava::SubgradeStationCells(page, r); });
}

// ---- The page's calls ----

void ondrava::RecordPages::Fill(int kind) {
    if (kind == DK_REC_POINTS) FillRecordPointPage();
    if (kind == DK_REC_STATIONS) FillRecordStationPage();
    if (kind == DK_REC_INVERSE) FillRecordInversePage();
    if (kind == DK_REC_SLOPES) FillRecordSlopePage();
    if (kind == DK_REC_TUNNEL) FillRecordTunnelPage();
    if (kind == DK_SUBGRADE) FillSubgradePage();
}
