#pragma once
// A page of the data grid view: what one page family shows and how its rows reach the model. The view
// (views/ondrava_pc_view.h) owns one object of each family (views/pages/page_registry.h names which
// family shows which page code) and calls it for the page the document shows; the family knows its
// pages, the view knows the grid, the blank row, the end of an edit and the hint strip.
//
// A family's calls take the page code, so that one family can serve several pages (the three tunnel
// template layers, the two plate-change pages). Everything but Fill has a default that does nothing,
// for the pages that only show.
//
// A filler reads the model only, except where showing a page puts its records in order (change points, tunnel
// sections and chainage changes, slope data) or repairs a plate that names no side. A row writer reads the
// record its row shows (the item data of column 0), replaces the fields its cells carry, keeps every other
// field, and stores the record once through the route (which scrambles it); a row whose record or list entry
// is missing writes nothing. The view has refused texts that are no value of their cell's kind
// (views/cell_input.h) before a writer runs, so numbers are read as atof reads them (an empty cell: 0), texts
// are cut to their field on a whole GBK character, stations are read whole by CellChainage.
//
// Station writes of the pages (selected rows, the section fillers and writers) go to
// COndravaPcDoc::m_dSectionStation, the station the drawing request carries; m_dStartChainage is
// only the route's start chainage.
//
// A new page: a class derived from GridPage in its own file under views/pages/, and one row in the
// table of views/pages/page_registry.cpp.

#include "model/records.h"
#include "platform/ui/grid_ctrl.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <string>

class COndravaPcDoc;
class COndravaPcView;
class CRoute;
struct PageOptionLists;

namespace ondrava {

// What the view does after a row was written back.
enum class RowWritten {
    kRedraw,      // the drawing request of the page and a locate
    kRebuildPlan, // the plan is built again as a whole first (the alignment pages)
    kDrawn,       // the writer made its own drawing request: nothing more
};

class GridPage {
public:
    explicit GridPage(COndravaPcView& view) : view_(view) {}
    virtual ~GridPage() = default;
    GridPage(const GridPage&) = delete;
    GridPage& operator=(const GridPage&) = delete;

    // Fills the emptied grid (one fixed row; a fixed column on input pages) with page `kind`. A
    // family whose combo cells offer lists of the route refills them first.
    virtual void Fill(int kind) = 0;
    // The road-side combo is offered on the page.
    virtual bool OffersSide(int /*kind*/) const { return false; }
    // The cells of a new row: read-only, computed, combo on which list (the row factory calls it).
    virtual void ApplyRowCells(int /*kind*/, int /*row*/) {}
    // Writes the grid row into the record `index` it shows (the rules above).
    virtual RowWritten WriteRow(int /*kind*/, CRoute* /*route*/, int /*row*/, int /*index*/) {
        return RowWritten::kRedraw;
    }

    // ---- Records of new and deleted rows (the view's AddPageRecord, DeleteRowRecord) ----
    // The default record of a new row of a route page, made at `at` of its list; the index made, -2
    // without a container, else negative.
    virtual int AddRouteRecord(CRoute* /*route*/, int /*kind*/, RouteKind /*rk*/, int /*sub*/, int /*at*/) {
        return -1;
    }
    // Deletes a route record; 1, or 0 when nothing was deleted.
    virtual int DeleteRouteRecord(CRoute* route, int kind, RouteKind rk, int record, int sub);
    // A page whose row shows several records deletes them itself (true), whatever the row's item data.
    virtual bool DeleteRowRecords(int /*kind*/, CRoute* /*route*/, int /*row*/) { return false; }
    // A record was inserted before others (not appended).
    virtual void RecordInserted(int /*kind*/, int /*index*/) {}
    // Pages whose rows are entries of a list the document holds: a new entry before `entry` (-1 or
    // past the end: appended) and its index; the entry just made taken back; an entry deleted (0 when
    // the list has none such).
    virtual int AddListEntry(int /*kind*/, int /*entry*/) { return -1; }
    virtual void EraseListEntry(int /*kind*/, int /*index*/) {}
    virtual int DeleteListEntry(int /*kind*/, int /*entry*/) { return 0; }

    // ---- Rows that follow their type, and pages kept sorted ----
    // The row's cells (and with `changeHeaders` the header labels) follow its type; the row's type
    // text, which the hint of its cells reads. Pages whose rows do not: nothing, and empty.
    virtual bool AdaptsRows(int /*kind*/) const { return false; }
    virtual QString AdaptRow(int /*kind*/, int /*row*/, bool /*changeHeaders*/) { return {}; }
    // A page laid out from records the model keeps sorted: their bytes before and after an edit tell
    // whether it is laid out again (RefillAfterEdit), the focus kept on the row of the same station.
    virtual bool KeepsRecordsSorted(int /*kind*/) const { return false; }
    virtual std::string SortedRecords(int /*kind*/) const { return {}; }
    virtual void RefillAfterEdit(int /*row*/, int /*col*/, bool /*hasStation*/, double /*station*/) {}

    // The explanation of a cell of the family's pages; `typeText` is the row's type (AdaptRow).
    // Families with hints hide this with their own; the registry reaches it without a view.
    static QString CellHint(int /*kind*/, int /*row*/, int /*col*/, const QString& /*typeText*/) {
        return {};
    }

protected:
    // The view's row factory and grid plumbing, for the family's fillers and writers.
    COndravaPcDoc* GetDocument() const;
    CRoute* CurrentRoute() const;
    CGridCtrl* Grid() const;
    double Tolerance() const;
    int DataKind() const;
    bool InBulkEdit() const;
    PageOptionLists& Lists() const;
    int InsertGridRow(int row);
    int SetGridSize(int rows, int columns);
    void SetReadOnlyCells(int row, int first, int last, const QColor& colour);
    void SetComputedCells(int row, int first, int last);
    void SetEditableCells(int row, int first, int last);
    void SetComputed(int row, int col);
    void SetCombo(int row, int col, const QStringList& list, int style = CGridCellCombo::kListOnly);
    void FocusCell(int row, int col);
    void MakeRowReadOnly(int row);
    void ShowCellHint(int row, int col, bool changeHeaders);
    // The page laid out again from the model.
    void Refill();

    COndravaPcView& view_;
};

} // namespace ondrava
