#pragma once
// The cross-section pages: the plates of a road side (DK_TRANSECT) and the change points of the plates'
// widths and slopes (DK_PLATE_WIDTH, DK_PLATE_SLOPE: a row a station, a cell a point of one plate).

#include "views/pages/grid_page.h"

namespace ondrava {

class CrossSectionPages : public GridPage {
public:
    using GridPage::GridPage;
    void Fill(int kind) override;
    bool OffersSide(int kind) const override;
    void ApplyRowCells(int kind, int row) override;
    RowWritten WriteRow(int kind, CRoute* route, int row, int index) override;
    int AddRouteRecord(CRoute* route, int kind, RouteKind rk, int sub, int at) override;
    // Deletes the change points of a plate-change row, one per plate cell.
    bool DeleteRowRecords(int kind, CRoute* route, int row) override;
    bool KeepsRecordsSorted(int kind) const override;
    std::string SortedRecords(int kind) const override;
    // The plate-change pages are refilled after an edit that changed the change points; the focus
    // stays on the row of the same station (else on the same cell).
    void RefillAfterEdit(int row, int col, bool hasStation, double station) override;
    static QString CellHint(int kind, int row, int col, const QString& typeText);

    void FillTransectPage();
    void WriteTransectRow(CRoute* route, int row, int index);
    void FillPlateChangePage();
    // Ends with the page's sort (the view refills the page when the edit's handling ends); in a bulk
    // edit new points are appended and the sort waits for its end.
    void WritePlateChangeRow(CRoute* route, int row);

private:
    void DeletePlateChangePoints(CRoute* route, int row);
    // The change points of a plate-change page, as plain bytes in stored order.
    static std::string PlateChangePoints(const CRoute* route, int kind);
    void RefillKeepingFocus(int row, int col, bool hasStation, double station);
};

} // namespace ondrava
