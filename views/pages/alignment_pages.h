#pragma once
// The alignment pages: broken chains (DK_BREAK_CHAINS), the intersection points (DK_JD_LINE) and the
// line elements (DK_ELEMENT_LINE). A change rebuilds the whole plan.

#include "views/pages/grid_page.h"

namespace ondrava {

class AlignmentPages : public GridPage {
public:
    using GridPage::GridPage;
    void Fill(int kind) override;
    void ApplyRowCells(int kind, int row) override;
    RowWritten WriteRow(int kind, CRoute* route, int row, int index) override;
    int AddRouteRecord(CRoute* route, int kind, RouteKind rk, int sub, int at) override;
    // A broken chain's jump leaves the stations after it, and the plan is chained again.
    int DeleteRouteRecord(CRoute* route, int kind, RouteKind rk, int record, int sub) override;
    static QString CellHint(int kind, int row, int col, const QString& typeText);

    void FillBreakChainPage();
    void WriteBreakChainRow(CRoute* route, int row, int index);
    void FillJdPage();
    void WriteJdRow(CRoute* route, int row, int index);
    void FillElementPage();
    void WriteElementRow(CRoute* route, int row, int index);
};

} // namespace ondrava
