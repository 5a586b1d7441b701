// The measured-section pages of the field records: the lists of tunnel sections (DK_TUNNEL_SECTIONS)
// and of cross sections with their earthwork volumes (DK_CROSS_SECTIONS), the points of one measured
// cross section (DK_SECTION_MEASURED) and of one measured tunnel section (DK_TUNNEL_MEASURED), and the
// earthwork-volume table appended to the grid. The record view chooses the page and the section; an
// edited point is written back here and the section's results follow it.
//
// A page shows its section file only when the file's path ends with the page's extension (".sd" for
// the cross sections, ".td" for the tunnel sections, ASCII case ignored); otherwise it stays empty.
// The cell texts come from views/section_page_rows.h.
#include "views/pages/measured_section_pages.h"

#include "views/ondrava_pc_view.h"
#include "views/pages/page_registry.h"

#include "document/ondrava_pc_doc.h"
#include "files/record_rows.h"
#include "files/section_file.h"
#include "model/cross_section.h"
#include "model/route.h"
#include "model/section_earthwork.h"
#include "model/tunnel_contour.h"
#include "platform/text_codec.h"
#include "views/grid_text.h"
#include "views/section_page_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace ondrava;

namespace {

// Measured points count as moved only beyond a millimetre.
constexpr double kMeasuredTolerance = 0.001;
// Information rows, computed volumes and the earthwork table's header and totals.
const QColor kGrey(200, 200, 200);
// Rows of the appended earthwork-volume table carry this item data.
constexpr int kEarthworkRowData = -2;
// The earthwork-volume table starts in column 1 and takes six columns.
constexpr int kEarthworkFirstColumn = 1;

// Writes GBK cell texts from `firstCol` on, as far as the grid has columns.
void PutCells(CGridCtrl& grid, int row, int firstCol, const SectionCells& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int col = firstCol + static_cast<int>(i);
        if (col >= grid.GetColumnCount()) break;
        SetCellText(grid, row, col, AnsiToQString(cells[i]));
    }
}

// Header texts from column 0; widths from column 0 too, 0 keeping the width the grid gave it.
void Grey(CGridCtrl& grid, int row, int first, int last) {
    for (int col = first; col <= last && col < grid.GetColumnCount(); ++col)
        grid.SetItemBkColour(row, col, kGrey);
}

// Interface text as GBK, cut to maxBytes on a whole character.
std::string NameOf(const QString& text, int maxBytes) {
    std::string gbk = QStringToAnsi(text);
    gbk.resize(GbkFitLength(gbk, static_cast<std::size_t>(maxBytes)));
    return gbk;
}

} // namespace

// ---- New rows: their cells and default records ----

// The cells of a new row of the family's pages (the row factory calls it).
void ondrava::MeasuredSectionPages::ApplyRowCells(int kind, int row) {
    switch (kind) {
    case DK_SECTION_MEASURED:
    case DK_TUNNEL_MEASURED:
        SetReadOnlyCells(row, row == 1 ? 0 : 3, Grid()->GetColumnCount() - 1,
                         QColor::fromRgb(COndravaPcView::kMeasuredColour));
        break;
    default:
        break;
    }
}

// ---- The pages ----

void ondrava::MeasuredSectionPages::FillTunnelSectionsPage() {
    COndravaPcDoc* doc = GetDocument();
    if (!PathFitsPattern(doc->m_tunnelSectionFile.Path(), "*.td") || !SetGridSize(1, 10)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid,
              {{"断面名称", 100},
               {"设计断面面积", 120},
               {"实测断面面积", 120},
               {"超挖面积", 100},
               {"最大超挖", 90},
               {"平均超挖", 90},
               {"欠挖面积", 90},
               {"最大欠挖", 90},
               {"平均欠挖", 90},
               {"结构层厚", 90}},
              0);
    const auto& sections = doc->m_tunnelSectionFile.Sections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, static_cast<long long>(i));
        PutCells(grid, row, 0, TunnelSectionCells(sections[i]));
    }
}

void ondrava::MeasuredSectionPages::FillCrossSectionsPage() {
    COndravaPcDoc* doc = GetDocument();
    if (!PathFitsPattern(doc->m_sectionFile.Path(), "*.sd") || CurrentRoute() == nullptr ||
        !SetGridSize(1, 6))
        return;
    CGridCtrl& grid = *Grid();
    // The chainage column is made wide enough for a station with its prefix.
    LayHeader(grid,
              {{"断面桩号", 120},
               {"挖方断面面积", 100},
               {"填方断面面积", 100},
               {"断面间距", 80},
               {"挖方量", 80},
               {"填方量", 80}},
              0);
    const auto& sections = doc->m_sectionFile.Sections();
    std::vector<SectionAreas> areas;
    areas.reserve(sections.size());
    for (const MEASURED_SECTION& section : sections)
        areas.push_back({section.chainage, section.cutArea, section.fillArea});
    const std::vector<VolumeStep> steps = AverageEndAreaVolumes(areas);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, static_cast<long long>(i));
        PutCells(grid, row, 0, CrossSectionCells(sections[i], i > 0 ? &steps[i - 1] : nullptr));
        if (i > 0) Grey(grid, row, 3, 5);
    }
    const int total = InsertGridRow(-1);
    if (total < 0) return;
    PutCells(grid, total, 0, CrossSectionTotalCells(SumVolumes(steps)));
    Grey(grid, total, 0, 5);
}

void ondrava::MeasuredSectionPages::FillTunnelMeasuredPage() {
    COndravaPcDoc* doc = GetDocument();
    const TUNNEL_MEASURED_SECTION* section = doc->m_tunnelSectionFile.GetSection(doc->m_nCurrentRecord);
    if (!PathFitsPattern(doc->m_tunnelSectionFile.Path(), "*.td") || section == nullptr ||
        !SetGridSize(1, 11))
        return;
    CGridCtrl& grid = *Grid();
    // Wide enough for the information row's station and the deviations' headers.
    LayHeader(grid,
              {{"点名", 0},
               {"隧道x", 0},
               {"隧道y", 100},
               {"坐标X", 0},
               {"坐标Y", 0},
               {"坐标Z", 0},
               {"偏距", 0},
               {"桩号差", 0},
               {"径向(超+欠-)", 100},
               {"水平(左-右+)", 100},
               {"垂直(下-上+)", 100}},
              0);
    const int info = InsertGridRow(-1);
    if (info < 0) return;
    PutCells(grid, info, 0, TunnelSectionInfoCells(*section));
    Grey(grid, info, 0, 10);
    for (std::size_t i = 0; i < section->points.size(); ++i) {
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, static_cast<long long>(i));
        PutCells(grid, row, 0, TunnelPointCells(section->points[i]));
    }
}

void ondrava::MeasuredSectionPages::FillSectionPointPage() {
    COndravaPcDoc* doc = GetDocument();
    const CRoute* route = CurrentRoute();
    MEASURED_SECTION* section = doc->m_sectionFile.GetSection(doc->m_nCurrentRecord);
    if (!PathFitsPattern(doc->m_sectionFile.Path(), "*.sd") || route == nullptr || section == nullptr ||
        !SetGridSize(1, 9))
        return;
    CGridCtrl& grid = *Grid();
    // Wide enough for the information row's station and the longer headers.
    LayHeader(grid,
              {{"点名", 0},
               {"偏距", 0},
               {"坐标Z", 0},
               {"坐标X", 100},
               {"坐标Y", 0},
               {"桩号差", 0},
               {"与中桩地面高差", 110},
               {"测点设计高程", 100},
               {"填+挖-", 0}},
              0);
    // The page lists the points across the section from left to right, and so does the file after it.
    std::stable_sort(
        section->points.begin(), section->points.end(),
        [](const MEASURED_POINT& a, const MEASURED_POINT& b) { return IsLessNanLast(a.offset, b.offset); });
    const int info = InsertGridRow(-1);
    if (info < 0) return;
    PutCells(grid, info, 0,
             CrossSectionInfoCells(std::string_view(route->name, strnlen(route->name, sizeof route->name)),
                                   *section));
    Grey(grid, info, 0, 8);
    for (std::size_t i = 0; i < section->points.size(); ++i) {
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, static_cast<long long>(i));
        PutCells(grid, row, 0, CrossPointCells(section->points[i], section->centerGroundElevation));
    }
}

void ondrava::MeasuredSectionPages::FillEarthworkVolumes() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    CGridCtrl& grid = *Grid();
    // An earlier table goes first, so that running the command again leaves one table.
    for (int row = grid.GetRowCount() - 1; row >= grid.GetFixedRowCount(); --row)
        if (grid.GetItemData(row, 0) == kEarthworkRowData) grid.DeleteRow(row);
    const int columns = kEarthworkFirstColumn + static_cast<int>(EarthworkHeaderCells().size());
    if (grid.GetColumnCount() < columns && !SetGridSize(grid.GetRowCount(), columns)) return;

    // Rows of the table: computed, read-only whatever the page's own rows take.
    auto tableRow = [&]() {
        const int row = InsertGridRow(-1);
        if (row < 0) return row;
        grid.SetItemData(row, 0, kEarthworkRowData);
        MakeRowReadOnly(row);
        return row;
    };
    const int header = tableRow();
    if (header < 0) return;
    PutCells(grid, header, kEarthworkFirstColumn, EarthworkHeaderCells());
    Grey(grid, header, kEarthworkFirstColumn, columns - 1);

    std::vector<const EARTHWORK_SECTION*> sections;
    std::vector<SectionAreas> areas;
    for (int i = 0; i < doc->m_earthworkSections.count; ++i) {
        const auto* section = static_cast<const EARTHWORK_SECTION*>(doc->m_earthworkSections.GetAt(i));
        if (section == nullptr) continue;
        sections.push_back(section);
        areas.push_back({section->chainage, section->cutArea, section->fillArea});
    }
    const std::vector<VolumeStep> steps = AverageEndAreaVolumes(areas);
    double spacing = 0.0;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const int row = tableRow();
        if (row < 0) return;
        const VolumeStep* step = i > 0 ? &steps[i - 1] : nullptr;
        if (step != nullptr) spacing += step->spacing;
        PutCells(grid, row, kEarthworkFirstColumn, EarthworkSectionCells(*sections[i], step, spacing > 0.0));
    }
    const int total = tableRow();
    if (total < 0) return;
    PutCells(grid, total, kEarthworkFirstColumn, EarthworkTotalCells(SumVolumes(steps)));
    Grey(grid, total, kEarthworkFirstColumn, columns - 1);
}

// ---- Measured sections ----

void ondrava::MeasuredSectionPages::WriteSectionPointRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    MEASURED_SECTION* section = doc->m_sectionFile.GetSection(doc->m_nCurrentRecord);
    if (row <= 0 || section == nullptr || index < 0 || index >= static_cast<int>(section->points.size()))
        return;
    CGridCtrl& grid = *Grid();
    ShowCellHint(row, 1, false);
    MEASURED_POINT& point = section->points[static_cast<std::size_t>(index)];
    bool changed = false;

    const std::string name = NameOf(Trimmed(grid, row, 0), 12);
    if (name != std::string(point.name, strnlen(point.name, sizeof point.name))) {
        CopyName(point.name, sizeof point.name, name);
        changed = true;
    }
    const double elevation = CellNumber(grid, row, 2);
    if (std::fabs(elevation - point.Z) > kMeasuredTolerance) {
        point.Z = elevation;
        changed = true;
    }
    const double offset = CellNumber(grid, row, 1);
    if (std::fabs(offset - point.offset) > kMeasuredTolerance) {
        point.offset = offset;
        const double chainage = section->chainage + point.chainageDifference;
        COORDINATE plane{};
        route->ComputeCoordinate(&plane, offset, 90.0, chainage, 0.001);
        point.X = plane.X;
        point.Y = plane.Y;
        double design = 0.0;
        route->ComputeDesignElevation(chainage, offset, &design, 0);
        point.designElevation = design;
        grid.SetItemText(row, 3, FormatQ("%8.3f", point.X));
        grid.SetItemText(row, 4, FormatQ("%8.3f", point.Y));
        grid.SetItemText(row, 7, FormatQ("%8.3f", point.designElevation));
        changed = true;
    }
    if (changed) {
        grid.SetItemText(row, 8, FormatQ("%8.3f", point.designElevation - point.Z));
        doc->m_sectionFile.SetModifiedFlags(doc->m_sectionFile.ModifiedFlags() | 2);
        ComputeSectionEarthwork(section, route);
        const double centre = section->centerGroundElevation;
        // The information row shows the centre ground elevation in its column 5.
        grid.SetItemText(1, 5, FormatQ("%7.3f", centre));
        for (std::size_t j = 0; j < section->points.size(); ++j) {
            const int r = static_cast<int>(j) + 2;
            if (r < grid.GetRowCount())
                grid.SetItemText(r, 6, FormatQ("%8.3f", section->points[j].Z - centre));
        }
    }
}

void ondrava::MeasuredSectionPages::WriteTunnelMeasuredRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    TUNNEL_MEASURED_SECTION* section = doc->m_tunnelSectionFile.GetSection(doc->m_nCurrentRecord);
    if (row <= 0 || section == nullptr) return;
    CGridCtrl& grid = *Grid();
    ShowCellHint(row, 1, false);
    if (row == 1) {
        // The information row: only its arch height is taken.
        section->archHeight = CellNumber(grid, 1, 10);
        return;
    }
    if (index < 0 || index >= static_cast<int>(section->points.size())) return;
    TUNNEL_MEASURED_POINT& point = section->points[static_cast<std::size_t>(index)];

    const std::string name = NameOf(Trimmed(grid, row, 0), 12);
    if (name != std::string(point.name, strnlen(point.name, sizeof point.name))) {
        CopyName(point.name, sizeof point.name, name);
    }
    const double height = CellNumber(grid, row, 1);
    if (std::fabs(height - point.sectionHeight) > kMeasuredTolerance) {
        // The point moved up or down in the section: its surveyed elevation moves with it.
        point.Z += height - point.sectionHeight;
        point.sectionHeight = height;
        grid.SetItemText(row, 5, FormatQ("%8.3f", point.Z));
    }
    const double across = CellNumber(grid, row, 2);
    if (std::fabs(across - point.sectionOffset) > kMeasuredTolerance) {
        point.sectionOffset = across;
        point.offset = across + section->designLineOffset;
        COORDINATE plane{};
        route->ComputeCoordinate(&plane, point.offset, 90.0, section->chainage + point.chainageDifference,
                                 0.001);
        point.X = plane.X;
        point.Y = plane.Y;
        grid.SetItemText(row, 3, FormatQ("%8.3f", point.X));
        grid.SetItemText(row, 4, FormatQ("%8.3f", point.Y));
        grid.SetItemText(row, 6, FormatQ("%8.3f", point.offset));
    }
    if (index > 0) {
        TUNNEL_CONTOUR contour;
        contour.layer = section->layer;
        contour.Distance = NarrowToFloat(section->designLineOffset);
        contour.archHeight = NarrowToFloat(section->archHeight);
        contour.items = section->items;
        OffsetTunnelContour(&contour, section->layerThickness);
        COORDINATE breaks{};
        ComputeContourPointBreak(&breaks, &contour, point.offset, point.sectionHeight);
        point.radialBreak = breaks.Z;
        point.horizontalBreak = breaks.Y;
        point.verticalBreak = breaks.X;
        auto show = [&](int col, double value) {
            grid.SetItemText(row, col, std::fabs(value) >= kNoValue ? QString() : FormatQ("%8.3f", value));
        };
        show(8, -breaks.Z);
        show(9, breaks.Y);
        show(10, breaks.X);
        doc->m_tunnelSectionFile.SetModifiedFlags(doc->m_tunnelSectionFile.ModifiedFlags() | 2);
        CTunnelSectionFile::ComputeOverUnderBreak(section, doc->m_bTunnelClosure != 0);
    }
}

// ---- The page's calls ----

void ondrava::MeasuredSectionPages::Fill(int kind) {
    if (kind == DK_TUNNEL_SECTIONS) FillTunnelSectionsPage();
    if (kind == DK_CROSS_SECTIONS) FillCrossSectionsPage();
    if (kind == DK_TUNNEL_MEASURED) FillTunnelMeasuredPage();
    if (kind == DK_SECTION_MEASURED) FillSectionPointPage();
}

ondrava::RowWritten ondrava::MeasuredSectionPages::WriteRow(int kind, CRoute* route, int row, int index) {
    if (kind == DK_TUNNEL_MEASURED) WriteTunnelMeasuredRow(route, row, index);
    if (kind == DK_SECTION_MEASURED) WriteSectionPointRow(route, row, index);
    return RowWritten::kRedraw;
}
