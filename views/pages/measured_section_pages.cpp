// The measured-section pages of the field records: the points of one measured cross section
// (DK_SECTION_MEASURED) and of one measured tunnel section (DK_TUNNEL_MEASURED). The record view
// fills them; an edited point is written back here and the section's results follow it.
#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "files/section_file.h"
#include "model/cross_section.h"
#include "model/route.h"
#include "model/section_earthwork.h"
#include "model/tunnel_contour.h"
#include "platform/text_codec.h"
#include "views/grid_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace ondrava;

namespace {

// Measured points count as moved only beyond a millimetre.
constexpr double kMeasuredTolerance = 0.001;

// Interface text as GBK, cut to maxBytes on a whole character.
std::string NameOf(const QString& text, int maxBytes) {
    std::string gbk = QStringToAnsi(text);
    gbk.resize(GbkFitLength(gbk, static_cast<std::size_t>(maxBytes)));
    return gbk;
}

} // namespace

// ---- New rows: their cells and default records ----

// The cells of a new row of the family's pages (the row factory calls it).
void COndravaPcView::ApplyMeasuredSectionRowCells(int kind, int row) {
    switch (kind) {
    case DK_SECTION_MEASURED:
    case DK_TUNNEL_MEASURED:
        SetReadOnlyCells(row, row == 1 ? 0 : 3, m_pGridCtrl->GetColumnCount() - 1,
                         QColor::fromRgb(kMeasuredColour));
        break;
    default:
        break;
    }
}

// ---- Measured sections ----

void COndravaPcView::WriteSectionPointRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    MEASURED_SECTION* section = doc->m_sectionFile.GetSection(doc->m_nCurrentRecord);
    if (row <= 0 || section == nullptr || index < 0 || index >= static_cast<int>(section->points.size()))
        return;
    CGridCtrl& grid = *m_pGridCtrl;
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

void COndravaPcView::WriteTunnelMeasuredRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    TUNNEL_MEASURED_SECTION* section = doc->m_tunnelSectionFile.GetSection(doc->m_nCurrentRecord);
    if (row <= 0 || section == nullptr) return;
    CGridCtrl& grid = *m_pGridCtrl;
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
