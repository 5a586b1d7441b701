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
// Each page family lives in one file under views/pages/ (the banners below name it): its fillers, row
// writers, the cells of its rows and its page-record rules. A filler reads the model only, except
// where showing a page puts its records in order (change points, tunnel sections and chainage
// changes, slope data) or repairs a plate that names no side. A row writer reads the record its row
// shows (the item data of column 0), replaces the fields its cells carry, keeps every other field, and
// stores the record once through the route (which scrambles it); a row whose record or list entry is
// missing writes nothing. The view has refused texts that are no value of their cell's kind
// (views/cell_input.h) before a writer runs, so numbers are read as atof reads them (an empty cell: 0),
// texts are cut to their field on a whole GBK character, stations are read whole by CellChainage.
//
// Station writes of the pages (selected rows, the section fillers and writers) go to
// COndravaPcDoc::m_dSectionStation, the station the drawing request carries; m_dStartChainage is
// only the route's start chainage.

#include "document/command_ids.h"
#include "document/data_kind.h"
#include "model/records.h"
#include "platform/docview/framework_commands.h"
#include "platform/docview/view.h"
#include "platform/ui/grid_ctrl.h"
#include "platform/ui/wait_cursor.h"
#include "views/row_commands.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class COndravaPcDoc;
class CRoute;
class QComboBox;
class QKeyEvent;
class QPoint;
class QPrinter;
class QToolBar;

// One entry of the grid's context menu (the "数据输入" menu): a command (id 0: a separator) with its
// text and whether it is enabled.
struct DataMenuEntry {
    int id = 0;
    QString text;
    bool enabled = true;
    friend bool operator==(const DataMenuEntry&, const DataMenuEntry&) = default;
};

// What the context menu's preparation looks at.
struct DataMenuContext {
    int dataKind = 0;
    int side = 1;               // COndravaPcDoc::m_nSide
    bool focusValid = false;    // the focused cell is a valid cell
    bool focusCellEmpty = true; // ... and has no text
    int focusRow = -1;
    int rowCount = 0;
    bool canEditSelection = false; // CanEditSelection(false)
    bool canEditSingleRow = false; // CanEditSelection(true)
    bool hasSelection = false;     // a range is selected
    bool clipboardHasText = false;
};

class COndravaPcView : public QWidget, public CView {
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

    // Creates the toolbar (side combo "左路幅" / "右路幅", first selected) and the grid; joins the
    // document when one is given.
    explicit COndravaPcView(COndravaPcDoc* document = nullptr, QWidget* parent = nullptr);
    // Empties the option lists and the grid before they go.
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

    // ---- Page classes (ondrava_pc_view.cpp) ----
    // The record kind behind a route page; -1 for pages without one.
    static int RouteKindOfPage(int dataKind);
    // The three layers of the tunnel contour templates.
    static bool IsTunnelItemPage(int dataKind);
    // DK_PLATE_WIDTH, DK_PLATE_SLOPE: a row a station, a cell a change point of one plate.
    static bool IsPlateChangePage(int dataKind);
    // Pages whose rows are entries of a list the document holds, row r showing entry r - 1.
    static bool IsDocumentListPage(int dataKind);

    // ---- Page dispatch and the row factory (ondrava_pc_view.cpp) ----
    // Rebuilds the page: the JD and element pages follow the route's method, grid reset, option lists
    // refilled, the page's filler, sizes, focus to the first data cell.
    void OnUpdate(CView* sender, long hint) override;
    // The row factory: an empty row before `row` (-1 appends) with the page's cell kinds; returns its
    // index, or -1 when the grid ran out of memory (reported).
    int InsertGridRow(int row);
    // Sets the row count and, when columns >= 0, the column count; new columns 80 wide (column 0: 30),
    // rows 24 high. 1, or 0 when the grid ran out of memory (reported).
    int SetGridSize(int rows, int columns);
    // 1 when every cell from column 1 on has no text (column 2 of row 1 is skipped on the element page).
    int IsRowEmpty(int row) const;
    // Renumbers the fixed column's "%d" row numbers from `fromRow` down.
    void RenumberRows(int fromRow);

    // ---- The end of an edit and row writing (ondrava_pc_view.cpp) ----
    // The end of an edit on an input page: a refused text is put back; the blank last row first gets
    // its record, an emptied row above it goes with its record, any other row is written
    // (WriteRowBack); a plate-change page is refilled when its change points changed.
    void OnEndEdit(int row, int col);
    // Writes an edited row into the model through the page's row writer, then the drawing request;
    // always 0. Each page's writer (below, by family) takes the current route, the grid row and the
    // row's record index.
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
    // Makes the page's default record before the record of `row` (-1: appended), inserts its grid row
    // and gives it the record's index; the rows below keep showing their records (their indices rise
    // by one). On append the row shown is the blank row the record was made for, and a new blank row
    // follows (the survey pages keep no blank row: there it is the new last row). The grid row of the
    // new record; -1 when none was made; -2 when the route has no container for it. The plate-change
    // pages make only the row (its writer makes the points); the known points of the networks (fixed
    // slots), the azimuths and the record file make none; a station's observations only grow at its
    // end; a new measured point is written through the page's writer at once.
    int AddPageRecord(int row);
    // Room for `more` records appended to the page's list at once (a paste of many rows); on a
    // change-point page, for `more` points.
    void ReservePageRecords(int more);
    // Deletes the record of `row` and the row (row 1 of an input page takes row 2's values instead);
    // the rows below keep showing their records. A row without a record only loses its grid row. On
    // the plate-change pages every point of the row goes and the points are sorted again, so the page
    // must be refilled afterwards. The measured points keep their names in the fixed column (the
    // section's results are computed again), a subgrade row takes its record of every plate. 1, or 0
    // (no route, bad row, or the record was refused: row and record stay).
    int DeleteRowRecord(int row);
    // The selection starts on a row that shows a record and is not the blank last row; with
    // `singleRow` it is also one row.
    int CanEditSelection(bool singleRow) const;
    // Some cell of the selection has text.
    int HasSelectedText() const;
    // The sub-list the page's records live in (the side, the template or model); -1 for none.
    int PageSubList(int kind) const;
    // The row shows a record: a data row with a record index that is not the blank last row (on the
    // measured sections a point row, from row 2).
    bool ShowsRecord(int row) const;

    // ---- Row commands (row_commands.cpp) ----
    // Insert a row before the selected one (32773), delete the selected rows after asking (32774),
    // move the focused row up or down (32787, 32788).
    void OnInsertRow();
    void OnDeleteRows();
    void OnMoveRow(int step);
    // Swaps the row with row + step (clamped to row 1) in the grid and in the model, and writes both
    // rows back; 1 when done, 0 (nothing changed) unless both rows show records of a page that moves
    // them.
    int MoveGridRow(int row, int step);
    // What the enabling rule of the grid's commands (views/row_commands.h) looks at, for `command`.
    ondrava::RowCommandState CommandState(int command) const;
    // The data toolbar's buttons follow their commands' states (when the event loop falls idle).
    void UpdateToolBarStates();

    // ---- Bulk edits (bulk_edit.cpp) ----
    // Paste, clear, cut, import, mirror and the page tools write many cells through the end of an
    // edit. While a BulkEdit lives, the end of an edit does only its per-cell work: a text is refused
    // or taken, the blank row gets its record, an emptied row goes; the row writer runs once the
    // edits move to another row; the change-point pages append a new point at the end of its list
    // (so that the point indices the cells keep stay valid) and are neither sorted nor refilled; no
    // focus move, UpdateAllViews or drawing request. The document's drawing is off, the grid does not
    // repaint, one wait cursor shows. When the outermost one ends after a change: the last row
    // written, one sort and one refill of a change-point page (of any page after RefillAtEnd), one
    // UpdateAllViews to the other views, one drawing request (the plan on the alignment pages).
    class BulkEdit {
    public:
        explicit BulkEdit(COndravaPcView& view, long hint = 0);
        ~BulkEdit();
        BulkEdit(const BulkEdit&) = delete;
        BulkEdit& operator=(const BulkEdit&) = delete;
        void Changed();
        void RefillAtEnd();
        // The row writer of an edited row runs once the edits move on to another row (or a row is
        // made or deleted, or the bulk edit ends): a pasted row is written once, not once a cell.
        void WriteLater(int row);
        void Flush();

    private:
        COndravaPcView& view_;
        BulkEdit* outermost_;
        ondrava::WaitCursor wait_;
        int pendingRow_ = -1;
        long hint_;
        int page_;
        int drawing_ = 1;
        bool redraw_ = true;
        bool changed_ = false;
        bool refill_ = false;
    };
    bool InBulkEdit() const { return m_pBulkEdit != nullptr; }

    // ---- Clipboard, clear, import and mirror (grid_clipboard.cpp, text_import.cpp, side_mirror.cpp) ----
    // The commands that write many cells act only where the user may change rows: an editable
    // document, a page of DK_RESULTS or above, and not the broken chains while a No to the question
    // of the road-design view protects them (m_nCurrentRecord > 0).
    bool TakesGridEdits() const;
    // The selection's texts to the clipboard: TAB between cells, CR LF after every row.
    void OnEditCopy();
    // Copy, then clear.
    void OnEditCut();
    // The clipboard's rows from the focused cell (moved down past read-only rows), over existing rows
    // only after the question, rows for further lines added at the end; the pasted range selected.
    void OnEditPaste();
    // Every cell of the selection emptied through the end of an edit (the blank last row left alone).
    void OnClear();
    // Writes rows of cells from (row, col) through the validating setter, in a running bulk edit; a
    // line past the last row first gets its record (AddPageRecord), only when it has a text to write;
    // cells past the last column are dropped. The range written, invalid when nothing was.
    CCellRange PasteRows(const std::vector<QStringList>& lines, int row, int col);
    // The text-import dialog: record files on the field-record pages, rows for the page elsewhere (the
    // page's records replaced after the delete question; intersection points rebuilt from the rows).
    void OnImportText();
    // Makes the road side shown (m_nSide) the mirror image of the other side: plates on
    // DK_TRANSECT, template items on the tunnel template pages. `sameAsLeft`: command 32814.
    void OnSameAsOtherSide(bool sameAsLeft);

    // ---- Page tools (page_tools.cpp) ----
    // Each runs its tool dialog (views/page_tools.h) and does nothing without one. Curve
    // decomposition (32906): three or four selected intersection points; with three, a point named
    // after the middle one plus "_1" is inserted after it; the dialog's rows are pasted at the middle
    // point. Switchback decomposition (32915): three points, a point inserted after the middle one,
    // the rows pasted there. Insert elements (32948): the points the dialog gives for the selected
    // point's curve start go in after it. Automatic superelevation (32993): the dialog's stations
    // typed into the slope-change page. Stake list (32975): the dialog's chainages appended to the
    // forward computation's list (after the question, in place of what it held).
    void OnCurveSplit();
    void OnSwitchbackSplit();
    void OnInsertElements();
    void OnAutoSuperelevation();
    void OnStakeList();

    // ---- CAD import (cad_import.cpp) ----
    // CAD import (32935): the entities the user picks in the CAD program become the page's
    // intersection points, line elements, template items of the side shown, or the ground points of
    // the measured cross section (views/cad_import_conversions.h). What the page held goes, after its
    // question, only once the picking gave something; the order question reverses only what came in.
    void OnCadImport();

    // ---- Cell hints and type-dependent cells (ondrava_pc_view.cpp) ----
    // Sets the hint text of (row, col) and adapts the row to its type on DK_SLOPE_TEMPLATE (headers
    // only with `changeHeaders`), DK_PIER_TEMPLATES and DK_CONSTRUCTS. Nothing when the row has no
    // column 2.
    void ShowCellHint(int row, int col, bool changeHeaders);
    const QString& HintText() const { return m_strHint; }

    // ---- Hint texts (cell_hints.cpp) ----
    // The explanation of a cell of an input page; `typeText` is the row's type cell (column 2 on
    // DK_CONSTRUCTS, column 1 on DK_SLOPE_TEMPLATE), unused elsewhere. Empty when the cell has none.
    // The structure and slope-step rows' hints follow the row's type (StructureHint, StepHint, in
    // their families' files); every other page's hints are one table by page and column.
    static QString CellHintText(int dataKind, int row, int col, const QString& typeText);

    // ---- Export and printing (grid_export.cpp, view_printing.cpp) ----
    // The grid into a new workbook, opened by the desktop (views/grid_export.h).
    void OnExportExcel();
    // The program's printer, across the paper on the curve table and upright on every other page.
    QPrinter& OnPreparePrinting();
    // Print after the print dialog (nothing on its Cancel), print at once, print preview.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

    // ==== Page families (views/pages/): each family's fill, row writer, row cells, hints and records ====
    // A family's private members are the view's dispatch targets: ApplyXxxRowCells gives a new row
    // its cells' kinds (InsertGridRow), AddXxxRecord makes a new row's default record (AddPageRecord).

    // ---- Control points and the networks' pages (pages/control_point_pages.cpp) ----
    void FillPointPage();
    void WritePointRow(CRoute* route, int row, int index);

private:
    void ApplyNetworkRowCells(int dataKind, int row);

public:
    // ---- Alignment: broken chains, the JD page, line elements (pages/alignment_pages.cpp) ----
    void FillBreakChainPage();
    void WriteBreakChainRow(CRoute* route, int row, int index);
    void FillJdPage();
    void WriteJdRow(CRoute* route, int row, int index);
    void FillElementPage();
    void WriteElementRow(CRoute* route, int row, int index);

private:
    void ApplyAlignmentRowCells(int dataKind, int row);
    int AddAlignmentRecord(CRoute* route, int dataKind, RouteKind rk, int sub, int at);
    // Deletes the record (DeleteRowRecord): a broken chain's jump leaves the stations after it, and
    // the plan is chained again. 1, or 0 when nothing was deleted.
    int DeleteAlignmentRecord(CRoute* route, int dataKind, RouteKind rk, int record);

public:
    // ---- Profile: grade points (pages/profile_pages.cpp) ----
    void FillProfilePage();
    void WriteProfileRow(CRoute* route, int row, int index);

private:
    void ApplyProfileRowCells(int dataKind, int row);
    int AddProfileRecord(CRoute* route, int dataKind, RouteKind rk, int sub, int at);

public:
    // ---- Cross sections: plates, width and slope changes (pages/cross_section_pages.cpp) ----
    void FillTransectPage();
    void WriteTransectRow(CRoute* route, int row, int index);
    void FillPlateChangePage();
    // Ends with the page's sort (the view refills the page when the edit's handling ends); in a bulk
    // edit new points are appended and the sort waits for its end.
    void WritePlateChangeRow(CRoute* route, int row);

private:
    void ApplyCrossSectionRowCells(int dataKind, int row);
    int AddCrossSectionRecord(CRoute* route, int dataKind, RouteKind rk, int sub, int at);
    // Deletes the change points of a plate-change row, one per plate cell (DeleteRowRecord).
    void DeletePlateChangePoints(CRoute* route, int row);
    // The change points of a plate-change page, as plain bytes in stored order: what an edit may
    // change.
    static std::string PlateChangePoints(const CRoute* route, int dataKind);
    // The plate-change pages are refilled after an edit that changed the change points; the focus
    // stays on the row of the same station (else on the same cell).
    void RefillKeepingFocus(int row, int col, bool hasStation, double station);

public:
    // ---- Side slopes: assignments, template steps (pages/slope_pages.cpp) ----
    void FillSlopeDataPage();
    void WriteSlopeDataRow(CRoute* route, int row, int index);
    void FillSlopeFactorPage();
    void WriteSlopeFactorRow(CRoute* route, int row, int index);

private:
    void ApplySlopeRowCells(int dataKind, int row);
    int AddSlopeRecord(CRoute* route, int dataKind, RouteKind rk, int sub, int at);
    void RefillSlopeTemplateLists();
    // A step row follows its type (ShowCellHint): the header labels (with changeHeaders), the cells
    // the type does not use emptied and grey; the row's type text.
    QString AdaptSlopeStepRow(int row, bool changeHeaders);
    // The hint of a step row by column and the row's type text.
    static QString StepHint(int col, const QString& typeText);

public:
    // ---- Bridges and structures: piers, pier templates, structures (pages/bridge_structure_pages.cpp)
    void FillPierLayoutPage();
    void WritePierRow(CRoute* route, int row, int index);
    void FillPierTemplatePage();
    void WritePierTemplateRow(CRoute* route, int row, int index);
    void FillConstructPage();
    void WriteConstructRow(CRoute* route, int row, int index);

private:
    void ApplyBridgeStructureRowCells(int dataKind, int row);
    int AddBridgeStructureRecord(CRoute* route, int dataKind, RouteKind rk, int sub, int at);
    // A pier inserted before others is drawn in place (AddPageRecord).
    void DrawInsertedPier(int index);
    // The structure row's header labels follow its type (ShowCellHint); the row's type text.
    QString AdaptConstructRow(int row);
    // A pier template point's diameter cell follows its type (ShowCellHint).
    void AdaptPierTemplateRow(int row);
    // The hint of a structure row by column and the row's type text.
    static QString StructureHint(int col, const QString& typeText);

public:
    // ---- Tunnels: templates, feature points, sections, template changes, offsets (pages/tunnel_pages.cpp)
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
    void ApplyTunnelRowCells(int dataKind, int row);
    int AddTunnelRecord(CRoute* route, int dataKind, RouteKind rk, int sub, int at);
    void RefillTunnelTemplateLists();

public:
    // ---- Measured sections of the field records (pages/measured_section_pages.cpp) ----
    // The lists of tunnel sections and of cross sections (with their earthwork volumes), and the
    // points of section m_nCurrentRecord of the tunnel-section or cross-section file (the cross
    // section's points put in order of offset first); a row's item data is its section or point.
    void FillTunnelSectionsPage();
    void FillCrossSectionsPage();
    void FillTunnelMeasuredPage();
    void FillSectionPointPage();
    // Appends the earthwork-volume table of the document's m_earthworkSections from column 1 (the grid
    // widened to seven columns when narrower), in place of an earlier one: a grey header, a row a
    // section, a grey total row, all read-only with item data -2.
    void FillEarthworkVolumes();
    void WriteSectionPointRow(CRoute* route, int row, int index);
    void WriteTunnelMeasuredRow(CRoute* route, int row, int index);

private:
    void ApplyMeasuredSectionRowCells(int dataKind, int row);

public:
    // ---- Record files of the field records (pages/record_pages.cpp) ----
    // Each shows the document's record file when it fits the page, else leaves the grid empty.
    void FillRecordPointPage();   // DK_REC_POINTS
    void FillRecordStationPage(); // DK_REC_STATIONS
    void FillRecordInversePage(); // DK_REC_INVERSE
    void FillRecordSlopePage();   // DK_REC_SLOPES
    void FillRecordTunnelPage();  // DK_REC_TUNNEL
    // DK_SUBGRADE: three header rows; the header's marker type and offset go to the document.
    void FillSubgradePage();

public:
    // ---- Computation pages: forward, inverse, section query (pages/computation_pages.cpp) ----
    void FillForwardPage();
    void WriteForwardRow(CRoute* route, int row, int index);
    void FillInversePage();
    void WriteInverseRow(CRoute* route, int row, int index);
    // The computed cells of one forward or inverse row, shared by the writers and the page fillers
    // so that a written row reads as the refilled one.
    void ShowForwardResult(CRoute* route, int row, double chainage, double offset);
    void ShowInverseResult(CRoute* route, int row, const COORDINATE& point);
    void FillSectionQueryPage();
    void WriteSectionQueryRow(CRoute* route, int row, int index);

private:
    void ApplyComputationRowCells(int dataKind, int row);
    // The pages' records are entries of the document's lists (AddPageRecord, DeleteRowRecord): a new
    // entry before `entry` (-1 or past the end: appended) and its index; the entry just made taken
    // back; an entry deleted (0 when the list has none such).
    int AddComputationEntry(int dataKind, int entry);
    void EraseComputationEntry(int dataKind, int index);
    int DeleteComputationEntry(int dataKind, int entry);

public:
    // ---- Road result tables (pages/result_tables.cpp) ----
    void FillCurveTable();
    void FillElementList();
    void FillStationTable();
    void FillGradeTable();
    void FillBridgeTable();
    void FillStructureTable();
    void FillTunnelTable();

    // ---- Levelling pages (survey_level_pages.cpp) ----
    // The field book of the levelling network's current section (DK_LEVEL_BOOK); the height
    // differences of the control network's (DK_NET_HEIGHT_RESULTS) or the levelling network's
    // (DK_LEVEL_HEIGHT_RESULTS) height adjustment; the route and loop closures of the same two
    // engines (DK_LEVEL_LOOP_CLOSURE, DK_LEVEL_CLOSURE), a row's item data its closure row; the
    // forward/back section pairs (DK_LEVEL_PAIRS) and adjusted heights (DK_LEVEL_HEIGHTS) of levelling.
    void FillLevelBookPage();
    void FillHeightResultPage();
    void FillLoopClosurePage();
    void FillLevelPairPage();
    void FillLevelHeightPage();

    // ---- Control network pages: observations, azimuths, closures, results (survey_pages.cpp) ----
    // Pages that show the levelling or the control network alone and need no route.
    static bool IsSurveyNetworkPage(int dataKind);
    // The network input pages (known points, a station's observations, azimuths): like the route
    // pages they end with a blank row, into which a new record is typed.
    static bool IsNetworkInputPage(int dataKind);
    // How many known points the network of a known-point page holds at most.
    static int KnownPointSlots(int dataKind);
    void FillStationPage();
    void WriteStationRow(int row, int index);
    void FillAzimuthPage();
    void WriteAzimuthRow(int row, int index);
    void FillNetPointPage();
    void FillDirectionResultPage();
    void FillAzimuthResultPage();
    void FillDistanceResultPage();
    void FillPointErrorPage();
    void FillDistancePairPage();
    void FillTrigHeightPage();
    void FillTraverseClosurePage();
    void FillTriangleClosurePage();
    void FillAzimuthClosurePage();

    // ---- Qt events, option lists and the hint (ondrava_pc_view.cpp) ----

protected:
    // OnSize: toolbar across the top, the grid below it; input pages leave the hint strip.
    void resizeEvent(QResizeEvent* event) override;
    // OnDraw: the hint strip of input pages.
    void paintEvent(QPaintEvent* event) override;
    // OnSetFocus: the focus goes on to the grid.
    void focusInEvent(QFocusEvent* event) override;
    // Ctrl+X, Ctrl+C and Ctrl+V, which the grid leaves to its parent, run the clipboard commands.
    void keyPressEvent(QKeyEvent* event) override;

public:
    // The option lists that combo cells offer (shared with the cells: they must outlive them).
    QStringList m_listElementTypes;        // 1: DK_ELEMENT_LINE column 5
    QStringList m_listPlateTypes;          // 2: DK_TRANSECT column 1 (free text)
    QStringList m_listYesNo;               // 3: DK_TRANSECT column 6
    QStringList m_listSlopeTemplates;      // 4: all side-slope templates (refilled on DK_SLOPE_PARAMS)
    QStringList m_listCutTemplates;        // 5: type 1 templates, DK_SLOPE_PARAMS column 4
    QStringList m_listFillTemplates;       // 6: type 0 templates, DK_SLOPE_PARAMS column 3
    QStringList m_listSlopeStepTypes;      // 7: DK_SLOPE_TEMPLATE column 1
    QStringList m_listWidthTransitions;    // 8: DK_PLATE_WIDTH column 2
    QStringList m_listSlopeTransitions;    // 9: DK_PLATE_SLOPE column 2
    QStringList m_listConstructTypes;      // 10: DK_CONSTRUCTS column 2
    QStringList m_listConstructMakes;      // 11: DK_CONSTRUCTS column 3
    QStringList m_listPierTemplates;       // 12: DK_PIER_LAYOUT column 5 (filled by its filler)
    QStringList m_listPierOffsetOrders;    // 13: DK_PIER_LAYOUT column 6
    QStringList m_listPierPointTypes;      // 14: DK_PIER_TEMPLATES column 2
    QStringList m_listChangeForms;         // 15: tunnel template, tunnel offset, slope pages: column 2
    QStringList m_listTunnelTemplates;     // 16: every tunnel contour template (refilled on template pages)
    QStringList m_listExcavationTemplates; // 17: type 0
    QStringList m_listPrimaryTemplates;    // 18: type 1
    QStringList m_listLiningTemplates;     // 19: any other type

    // The explanation of the focused cell in the hint strip.
    QString m_strHint;

private:
    // ---- Construction (ondrava_pc_view.cpp) ----
    void CreateToolBar();
    void RegisterCommands();
    // The enabling rule's update handlers and the row commands' handlers (row_commands.cpp).
    void RegisterRowCommands();
    // The row a move takes: the focused one, else a one-row selection's; -1 for none.
    int MoveRow() const;
    void RegisterExportAndPrintCommands();
    // The grid's pages on `printer` (platform/ui/grid_print.h); false when printing could not start.
    bool PrintGridPages(QPrinter& printer);

    // ---- Row factory and grid plumbing (ondrava_pc_view.cpp) ----
    // Gives the new row its cells' kinds for the page, through its family's ApplyXxxRowCells.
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
    // A text the edited cell does not take (views/cell_input.h) is not written: the cell gets its
    // previous text back and keeps the focus, and the hint strip says what the cell expects. True
    // when the edit was refused.
    bool RefuseEditedText(int row, int col);

    // ---- Selection (row_selection.cpp) ----
    // The drawing request of a selected row.
    void SelectRow(int row, int col);

    CGridCtrl* m_pGridCtrl = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QComboBox* m_pSideCombo = nullptr;
    // The side combo is offered on this page (its command is enabled).
    bool m_bSideComboOn = false;
    // The bulk edit running now (the outermost), or null.
    BulkEdit* m_pBulkEdit = nullptr;
    // The row writer for an edited row: now, or in a bulk edit when its edits end.
    void WriteEditedRow(int row);
    // The number of selected rows when every one shows a record (the first in *first), else 0.
    int SelectedRecordRows(int* first) const;
    // The clipboard's rows of a decomposition pasted from (middle, column) in one bulk edit, after a
    // point inserted after the middle one (named `insertedName` when it is given); nothing unless the
    // clipboard holds rows for every point that would take them.
    void PasteToolRows(int middle, bool insertAfter, const QString& insertedName, int column);
    // The intersection points of the -103 import, rebuilt from the dialog's rows (text_import.cpp).
    void ImportJdRows(const std::vector<QStringList>& rows);
    // The CAD import's two paths (cad_import.cpp): the route and template pages, and the ground line
    // of the measured cross section.
    void ImportCadRecords();
    void ImportCadGroundLine();
};
