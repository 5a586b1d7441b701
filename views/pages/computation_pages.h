#pragma once
// The computation pages: forward (DK_FORWARD), inverse (DK_INVERSE) and the section query
// (DK_SECTION_QUERY). Their rows are entries of lists the document holds, row r showing entry r - 1.

#include "views/pages/grid_page.h"

namespace ondrava {

class ComputationPages : public GridPage {
public:
    using GridPage::GridPage;
    void Fill(int kind) override;
    void ApplyRowCells(int kind, int row) override;
    RowWritten WriteRow(int kind, CRoute* route, int row, int index) override;
    int AddListEntry(int kind, int entry) override;
    void EraseListEntry(int kind, int index) override;
    int DeleteListEntry(int kind, int entry) override;

    void FillForwardPage();
    void WriteForwardRow(CRoute* route, int row, int index);
    void FillInversePage();
    void WriteInverseRow(CRoute* route, int row, int index);
    // The computed cells of one forward or inverse row, shared by the writers and the page fillers
    // so that a written row reads as the refilled one.
    void ShowForwardResult(CRoute* route, int row, double chainage, double offset);
    void ShowInverseResult(CRoute* route, int row, const COORDINATE& point);
    void FillSectionQueryPage();
    void WriteSectionQueryRow(CRoute* route, int row, int index);
};

} // namespace ondrava
