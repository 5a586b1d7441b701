#pragma once
// The point pages: the route project's control points (DK_CONTROL_POINTS) and the known points of the
// levelling and control networks (DK_LEVEL_KNOWN_POINTS, DK_NET_KNOWN_POINTS), which need no route.

#include "views/pages/grid_page.h"

namespace ondrava {

class ControlPointPages : public GridPage {
public:
    using GridPage::GridPage;
    void Fill(int kind) override;
    RowWritten WriteRow(int kind, CRoute* route, int row, int index) override;
    static QString CellHint(int kind, int row, int col, const QString& typeText);

    void FillPointPage();
    void WritePointRow(CRoute* route, int row, int index);
};

} // namespace ondrava
