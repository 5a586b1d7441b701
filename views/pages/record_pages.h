#pragma once
// The record files of the field records: each page shows the document's record file when it fits
// the page, else leaves the grid empty.

#include "views/pages/grid_page.h"

namespace ondrava {

class RecordPages : public GridPage {
public:
    using GridPage::GridPage;
    void Fill(int kind) override;

    void FillRecordPointPage();   // DK_REC_POINTS
    void FillRecordStationPage(); // DK_REC_STATIONS
    void FillRecordInversePage(); // DK_REC_INVERSE
    void FillRecordSlopePage();   // DK_REC_SLOPES
    void FillRecordTunnelPage();  // DK_REC_TUNNEL
    // DK_SUBGRADE: three header rows; the header's marker type and offset go to the document.
    void FillSubgradePage();
};

} // namespace ondrava
