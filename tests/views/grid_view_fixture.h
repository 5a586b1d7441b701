#pragma once
// A data grid view joined to a new document with one route, and the grid laid out as a page's
// filler starts it (header rows, the fixed number column, the page's column count), so that the
// view's own parts can be driven without the page fillers.

#include "document/ondrava_pc_doc.h"
#include "model/route.h"
#include "tests/document/document_fixture.h"
#include "views/ondrava_pc_view.h"

#include <QString>

namespace ondrava::test {

class GridViewTest : public DocumentTestBase {
protected:
    GridViewTest() {
        EXPECT_TRUE(doc.OnNewDocument());
        route = doc.m_project.GetCurrentRoute();
        doc.m_bDrawing = 0;
    }

    // The grid as OnUpdate leaves it for a page before its filler runs, sized to `columns`.
    void Page(int kind, int columns, int fixedRows = 1) {
        doc.m_nDataKind = kind;
        grid.DeleteAllItems();
        grid.SetFixedRowCount(fixedRows);
        grid.SetFixedColumnCount(IsInputPage(kind) ? 1 : 0);
        ASSERT_EQ(view.SetGridSize(fixedRows, columns), 1);
    }
    // Appends rows through the row factory; returns the last one.
    int Rows(int count) {
        int row = -1;
        for (int i = 0; i < count; ++i)
            row = view.InsertGridRow(-1);
        return row;
    }
    // A record row: column 1's text and the record index in column 0's item data.
    void RecordRow(int row, int record, const QString& text = QStringLiteral("x")) {
        grid.SetItemText(row, 1, text);
        grid.SetItemData(row, 0, record);
    }

    bool ReadOnlyCell(int row, int col) const {
        return (grid.GetItemState(row, col) & GridState::kReadOnly) != 0;
    }

    COndravaPcDoc doc;
    COndravaPcView view{&doc};
    CGridCtrl& grid = *view.Grid();
    CRoute* route = nullptr;
};

} // namespace ondrava::test
