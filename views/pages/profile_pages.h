#pragma once
// The profile page: the grade points of the route and their vertical curves (DK_PROFILE).

#include "views/pages/grid_page.h"

namespace ondrava {

class ProfilePages : public GridPage {
public:
    using GridPage::GridPage;
    void Fill(int kind) override;
    void ApplyRowCells(int kind, int row) override;
    RowWritten WriteRow(int kind, CRoute* route, int row, int index) override;
    int AddRouteRecord(CRoute* route, int kind, RouteKind rk, int sub, int at) override;
    static QString CellHint(int kind, int row, int col, const QString& typeText);

    void FillProfilePage();
    void WriteProfileRow(CRoute* route, int row, int index);
};

} // namespace ondrava
