#pragma once
// The road result tables: curves, elements, stations, grades, bridges, structures and tunnels.

#include "views/pages/grid_page.h"

namespace ondrava {

class ResultTables : public GridPage {
public:
    using GridPage::GridPage;
    void Fill(int kind) override;

    void FillCurveTable();
    void FillElementList();
    void FillStationTable();
    void FillGradeTable();
    void FillBridgeTable();
    void FillStructureTable();
    void FillTunnelTable();
};

} // namespace ondrava
