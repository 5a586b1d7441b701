#pragma once
// The data grid view: the upper pane of the right-hand splitter. One grid shows whichever page the
// document's DataKind names, with the data toolbar (the road-side combo first) above it and, on input
// pages, a one-line hint strip below it.
//
// The view does not know what a page holds. OnUpdate clears the grid and calls the page's filler;
// the grid's end of edit goes to the page's row writer, which stores the row in the current route;
// a selected row asks the drawing pane to redraw or to locate the selected object. Every filler adds
// its rows through the one row factory (InsertGridRow), which gives each cell its kind for the page
// (read-only, computed, combo on which option list), and sizes the grid through SetGridSize.
//
// Grid rows and records: row 0 is the header; on input pages column 0 is a fixed column with the
// 1-based row number, and its item data holds the index of the record the row shows (-1: none). An
// editable input page of the route ends with one blank row; typing into it first makes the record.
//
// Each page family is an object under views/pages/ (views/pages/grid_page.h says what a family does).

#include "document/command_ids.h"
#include "document/data_kind.h"
#include "model/records.h"
#include "platform/docview/framework_commands.h"
#include "platform/docview/view.h"
#include "platform/ui/grid_ctrl.h"
#include "platform/ui/wait_cursor.h"
#include "views/data_menu.h"
#include "views/pages/page_option_lists.h"
#include "views/pages/page_registry.h"
#include "views/row_commands.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class COndravaPcDoc;
class CRoute;
class QComboBox;
class QKeyEvent;
class QPoint;
class QPrinter;
class QToolBar;

class COndravaPcView : public QWidget, public CView, public PageOptionLists {
    Q_OBJECT
public:
    // Window ids (the command ids are in document/command_ids.h).
    static constexpr int kGridId = 313;
    static constexpr int kToolBarId = 314;
    static constexpr int kContextMenuId = 320;

    static constexpr int kRowHeight = 24;
    static constexpr int kHintStripHeight = 20;
    // Computed cells: read-only on this grey.
    static constexpr QRgb kComputedColour = 0xff969696; // RGB(150,150,150)
    // Read-only cells of the measured-section pages.
    static constexpr QRgb kMeasuredColour = 0xfffffaf0; // RGB(255,250,240)

    explicit COndravaPcView(COndravaPcDoc* document = nullptr, QWidget* parent = nullptr);
    ~COndravaPcView() override;

    COndravaPcDoc* GetDocument() const;
    CGridCtrl* Grid() const { return m_pGridCtrl; }
    QToolBar* DataToolBar() const { return m_pToolBar; }
    QComboBox* SideCombo() const { return m_pSideCombo; }
    // The project's current route; null without a document or a current route.
    CRoute* CurrentRoute() const;
    // What the page shows is there: the current route, or a network, which needs no route.
    bool HasPageData() const;
    // The project's tolerance (passed to the forward computations).
    double Tolerance() const;
    // The page code the document shows (DK_INPUT_ROOT without a document).
    int DataKind() const;

    // ---- Page dispatch and the row factory (ondrava_pc_view.cpp) ----
    // Rebuilds the page: grid reset, the page's filler, sizes, focus to the first data cell.
    void OnUpdate(CView* sender, long hint) override;
    // The page object that shows `dataKind` (views/pages/page_registry.h); null for none.
    ondrava::GridPage* Page(int dataKind) const;
    // The row factory: an empty row before `row` (-1 appends) with the page's cell kinds; returns its
    // index, or -1 when the grid ran out of memory (reported).
    int InsertGridRow(int row);
    // Sets the row count and, when columns >= 0, the column count; 0 when out of memory (reported).
    int SetGridSize(int rows, int columns);
    // 1 when every cell from column 1 on has no text (column 2 of row 1 is skipped on the element page).
    int IsRowEmpty(int row) const;
    // Renumbers the fixed column's "%d" row numbers from `fromRow` down.
    void RenumberRows(int fromRow);

    // ---- The end of an edit and row writing (ondrava_pc_view.cpp) ----
    // The end of an edit on an input page: the row's record made, deleted or written.
    void OnEndEdit(int row, int col);
    // Writes an edited row through the page's row writer, then the drawing request; always 0.
    int WriteRowBack(int row);
    // The side combo's selection: "左路幅" 1, "右路幅" 2, else 0; then the page is rebuilt.
    void OnSideChanged();

    // ---- Selection (row_selection.cpp) ----
    void OnSelChanged(int row, int col);

    // ---- Context menu (data_menu.cpp) ----
    void OnRightClick(int row, int col, const QPoint& globalPos);
    // The "数据输入" menu for a page and selection: the entries that stay, greyed as they should be.
    static std::vector<DataMenuEntry> PrepareDataMenu(const DataMenuContext& context);
    // The context of the grid as it stands.
    DataMenuContext CurrentMenuContext() const;

    // ---- Records of the rows (page_records.cpp) ----
    // Makes the page's default record for a new row before `row` (-1: appended) and its grid row
    // (page_records.cpp says how each page does it).
    int AddPageRecord(int row);
    // Room for `more` records appended to the page's list at once (a paste of many rows).
    void ReservePageRecords(int more);
    // Deletes the record of `row` and the row; 1, or 0 when row and record stay (page_records.cpp).
    int DeleteRowRecord(int row);
    // The selection starts on a row that shows a record (and is one row, with `singleRow`).
    int CanEditSelection(bool singleRow) const;
    // Some cell of the selection has text.
    int HasSelectedText() const;
    // The sub-list the page's records live in (the side, the template or model); -1 for none.
    int PageSubList(int kind) const;
    // The row shows a record: a data row with a record index that is not the blank last row.
    bool ShowsRecord(int row) const;

    // ---- Row commands (row_commands.cpp) ----
    void OnInsertRow();
    void OnDeleteRows();
    void OnMoveRow(int step);
    // Swaps the row with row + step in the grid and in the model; 1 when done, 0 when nothing changed.
    int MoveGridRow(int row, int step);
    // What the enabling rule of the grid's commands (views/row_commands.h) looks at, for `command`.
    ondrava::RowCommandState CommandState(int command) const;
    // The data toolbar's buttons follow their commands' states (when the event loop falls idle).
    void UpdateToolBarStates();

    // ---- Bulk edits (views/bulk_edit.h) ----
    class BulkEdit;
    bool InBulkEdit() const { return m_pBulkEdit != nullptr; }

    // ---- Clipboard, clear, import and mirror (grid_clipboard.cpp, text_import.cpp, side_mirror.cpp) ----
    // The commands that write many cells act only where the user may change rows.
    bool TakesGridEdits() const;
    void OnEditCopy();
    void OnEditCut();
    // The clipboard's rows from the focused cell; the pasted range selected.
    void OnEditPaste();
    void OnClear();
    // Writes rows of cells from (row, col) in a running bulk edit; the range written.
    CCellRange PasteRows(const std::vector<QStringList>& lines, int row, int col);
    // The text-import dialog: record files on the field-record pages, rows for the page elsewhere.
    void OnImportText();
    // Makes the road side shown the mirror image of the other side. `sameAsLeft`: command 32814.
    void OnSameAsOtherSide(bool sameAsLeft);

    // ---- Page tools (page_tools.cpp) ----
    // Each runs its tool dialog (views/page_tools.h); page_tools.cpp says what each does with it.
    void OnCurveSplit();
    void OnSwitchbackSplit();
    void OnInsertElements();
    void OnAutoSuperelevation();
    void OnStakeList();

    // ---- CAD import (cad_import.cpp) ----
    // CAD import (32935): picked entities become the page's records (cad_import.cpp).
    void OnCadImport();

    // ---- Cell hints and type-dependent cells (ondrava_pc_view.cpp) ----
    // Sets the hint text of (row, col) and adapts the row to its type on the pages whose rows follow
    // it (headers only with `changeHeaders`). Nothing when the row has no column 2.
    void ShowCellHint(int row, int col, bool changeHeaders);
    const QString& HintText() const { return m_strHint; }

    // The explanation of a cell of an input page, from its family (views/pages/cell_hint_table.h);
    // `typeText` is the row's type (GridPage::AdaptRow). Empty when the cell has none.
    static QString CellHintText(int dataKind, int row, int col, const QString& typeText);

    // ---- Export and printing (grid_export.cpp, view_printing.cpp) ----
    void OnExportExcel();
    QPrinter& OnPreparePrinting();
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

protected:
    // OnSize, OnDraw (the hint strip), OnSetFocus and the clipboard keys (ondrava_pc_view.cpp).
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public:
    // The explanation of the focused cell in the hint strip.
    QString m_strHint;

private:
    // ---- Construction (ondrava_pc_view.cpp) ----
    void CreateToolBar();
    void RegisterCommands();
    void RegisterRowCommands();
    int MoveRow() const;
    void RegisterExportAndPrintCommands();
    bool PrintGridPages(QPrinter& printer);

    // ---- Row factory and grid plumbing (ondrava_pc_view.cpp) ----
    // Gives the new row its cells' kinds for the page, through its page object.
    void ApplyRowCells(int dataKind, int row);
    // Cells first to last of the row (up to the last column): read-only (on `colour` when it is
    // valid), computed, or editable on the default background again.
    void SetReadOnlyCells(int row, int first, int last, const QColor& colour);
    void SetComputedCells(int row, int first, int last);
    void SetEditableCells(int row, int first, int last);
    void SetComputed(int row, int col);
    void SetCombo(int row, int col, const QStringList& list, int style = CGridCellCombo::kListOnly);
    // Every non-fixed cell of the row read-only.
    void MakeRowReadOnly(int row);
    void FocusCell(int row, int col);
    void RepaintHintStrip(int height);
    // A text the edited cell does not take is put back (true); the hint strip says why.
    bool RefuseEditedText(int row, int col);

    // ---- Selection (row_selection.cpp) ----
    // The drawing request of a selected row.
    void SelectRow(int row, int col);

    // The page families' fillers and writers use the row factory and the grid plumbing.
    friend class ondrava::GridPage;
    std::unique_ptr<ondrava::PageSet> m_pages;
    CGridCtrl* m_pGridCtrl = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QComboBox* m_pSideCombo = nullptr;
    // The side combo is offered on this page (its command is enabled).
    bool m_bSideComboOn = false;
    // The bulk edit running now (the outermost), or null.
    BulkEdit* m_pBulkEdit = nullptr;
    void WriteEditedRow(int row);
    int SelectedRecordRows(int* first) const;
    // A decomposition's rows pasted at the middle point (page_tools.cpp).
    void PasteToolRows(int middle, bool insertAfter, const QString& insertedName, int column);
    void ImportJdRows(const std::vector<QStringList>& rows);
    void ImportCadRecords();
    void ImportCadGroundLine();
};

// The bulk edit is the view's own: whoever sees the view sees it.
#include "views/bulk_edit.h"
