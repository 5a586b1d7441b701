#pragma once
// The tunnel pages: the three layers of a contour template (DK_TUNNEL_EXCAVATION, DK_TUNNEL_PRIMARY,
// DK_TUNNEL_LINING), feature points, templates by grade and by station, and the centre line's offsets.

#include "views/pages/grid_page.h"

namespace ondrava {

class TunnelPages : public GridPage {
public:
    using GridPage::GridPage;
    void Fill(int kind) override;
    bool OffersSide(int kind) const override;
    void ApplyRowCells(int kind, int row) override;
    RowWritten WriteRow(int kind, CRoute* route, int row, int index) override;
    int AddRouteRecord(CRoute* route, int kind, RouteKind rk, int sub, int at) override;
    static QString CellHint(int kind, int row, int col, const QString& typeText);

    void FillTunnelItemPage();
    void WriteTunnelItemRow(CRoute* route, int row, int index);
    void FillTunnelPointPage();
    void WriteTunnelPointRow(CRoute* route, int row, int index);
    void FillTunnelSectionPage();
    void WriteTunnelSectionRow(CRoute* route, int row, int index);
    void FillTunnelMilePage();
    void WriteTunnelMileRow(CRoute* route, int row, int index);
    void FillTunnelOffsetPage();
    void WriteTunnelOffsetRow(CRoute* route, int row, int index);

private:
    void RefillTunnelTemplateLists();
};

} // namespace ondrava
