#pragma once
// Measured sections of the field records: the lists of tunnel sections and of cross sections (with
// their earthwork volumes), and the points of section m_nCurrentRecord of the tunnel-section or
// cross-section file (the cross section's points put in order of offset first); a row's item data is
// its section or point.

#include "views/pages/grid_page.h"

namespace ondrava {

class MeasuredSectionPages : public GridPage {
public:
    using GridPage::GridPage;
    void Fill(int kind) override;
    void ApplyRowCells(int kind, int row) override;
    RowWritten WriteRow(int kind, CRoute* route, int row, int index) override;

    void FillTunnelSectionsPage();
    void FillCrossSectionsPage();
    void FillTunnelMeasuredPage();
    void FillSectionPointPage();
    // Appends the earthwork-volume table of the document's m_earthworkSections from column 1 (the grid
    // widened to seven columns when narrower), in place of an earlier one: a grey header, a row a
    // section, a grey total row, all read-only with item data -2.
    void FillEarthworkVolumes();
    void WriteSectionPointRow(CRoute* route, int row, int index);
    void WriteTunnelMeasuredRow(CRoute* route, int row, int index);
};

} // namespace ondrava
