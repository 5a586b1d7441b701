#pragma once
// The bridge and structure pages: the piers of the route (DK_PIER_LAYOUT), the points of a pier
// template (DK_PIER_TEMPLATES) and the structures (DK_CONSTRUCTS), whose labels follow their type.

#include "views/pages/grid_page.h"

namespace ondrava {

class BridgeStructurePages : public GridPage {
public:
    using GridPage::GridPage;
    void Fill(int kind) override;
    void ApplyRowCells(int kind, int row) override;
    // The pier writer makes its own drawing request.
    RowWritten WriteRow(int kind, CRoute* route, int row, int index) override;
    int AddRouteRecord(CRoute* route, int kind, RouteKind rk, int sub, int at) override;
    // A pier inserted before others is drawn in place.
    void RecordInserted(int kind, int index) override;
    bool AdaptsRows(int kind) const override;
    QString AdaptRow(int kind, int row, bool changeHeaders) override;
    static QString CellHint(int kind, int row, int col, const QString& typeText);

    void FillPierLayoutPage();
    void WritePierRow(CRoute* route, int row, int index);
    void FillPierTemplatePage();
    void WritePierTemplateRow(CRoute* route, int row, int index);
    void FillConstructPage();
    void WriteConstructRow(CRoute* route, int row, int index);

private:
    void DrawInsertedPier(int index);
    // The structure row's header labels follow its type; the row's type text.
    QString AdaptConstructRow(int row);
    // A pier template point's diameter cell follows its type.
    void AdaptPierTemplateRow(int row);
    // The hint of a structure row by column and the row's type text.
    static QString StructureHint(int col, const QString& typeText);
};

} // namespace ondrava
