#pragma once
// The control network's input pages besides its known points: the observations of the current
// station (DK_NET_STATIONS) and the observed azimuths (DK_NET_AZIMUTHS). Like the route pages they end
// with a blank row, into which a new record is typed.

#include "views/pages/grid_page.h"

namespace ondrava {

class NetworkObservationPages : public GridPage {
public:
    using GridPage::GridPage;
    void Fill(int kind) override;
    void ApplyRowCells(int kind, int row) override;
    RowWritten WriteRow(int kind, CRoute* route, int row, int index) override;
    static QString CellHint(int kind, int row, int col, const QString& typeText);

    void FillStationPage();
    void WriteStationRow(int row, int index);
    void FillAzimuthPage();
    void WriteAzimuthRow(int row, int index);
};

} // namespace ondrava
