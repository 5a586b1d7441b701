#pragma once
// The side-slope pages: which templates a station range of a side uses (DK_SLOPE_PARAMS) and the
// steps of a side-slope template (DK_SLOPE_TEMPLATE), whose cells follow the step's type.

#include "views/pages/grid_page.h"

namespace ondrava {

class SlopePages : public GridPage {
public:
    using GridPage::GridPage;
    void Fill(int kind) override;
    bool OffersSide(int kind) const override;
    void ApplyRowCells(int kind, int row) override;
    RowWritten WriteRow(int kind, CRoute* route, int row, int index) override;
    int AddRouteRecord(CRoute* route, int kind, RouteKind rk, int sub, int at) override;
    bool AdaptsRows(int kind) const override;
    QString AdaptRow(int kind, int row, bool changeHeaders) override;
    static QString CellHint(int kind, int row, int col, const QString& typeText);

    void FillSlopeDataPage();
    void WriteSlopeDataRow(CRoute* route, int row, int index);
    void FillSlopeFactorPage();
    void WriteSlopeFactorRow(CRoute* route, int row, int index);

private:
    void RefillSlopeTemplateLists();
    // A step row follows its type: the header labels (with changeHeaders), the cells the type does
    // not use emptied and grey; the row's type text.
    QString AdaptSlopeStepRow(int row, bool changeHeaders);
    // The hint of a step row by column and the row's type text.
    static QString StepHint(int col, const QString& typeText);
};

} // namespace ondrava
