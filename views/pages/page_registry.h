#pragma once
// Which page family shows which page: one table (page_registry.cpp) from the page code (DataKind) to
// the family's class, the record kind its rows show and what the row commands may do with its rows.
// The view builds one object of each family (PageSet) and asks it for the page the document shows;
// page codes that no row names show an empty grid.

#include "views/pages/grid_page.h"

#include <memory>
#include <vector>

class COndravaPcView;

namespace ondrava {

// What a page's rows allow besides being written (views/row_commands.h).
enum PageRowFlags : unsigned {
    kShowsRows = 0,
    kDeletesRows = 1u << 0,  // the delete command deletes the row's records
    kMovesRows = 1u << 1,    // a row swaps places with its neighbour, records and all
    kNeedsNoRoute = 1u << 2, // a page of the levelling or control network, shown without a route
};

struct PageRow {
    int kind;       // the page code
    int routeKind;  // the RouteKind of the records its rows show; -1 for none
    unsigned flags; // PageRowFlags
    std::unique_ptr<GridPage> (*make)(COndravaPcView& view);
    QString (*hint)(int kind, int row, int col, const QString& typeText);
};

// The table's row of a page; null for a page no family shows.
const PageRow* FindPageRow(int kind);

// The explanation of a cell of an input page, from its family; empty when the cell has none.
QString PageCellHint(int kind, int row, int col, const QString& typeText);

// The page objects of one view: one object per family, shared by the family's pages.
class PageSet {
public:
    explicit PageSet(COndravaPcView& view);
    ~PageSet();
    PageSet(const PageSet&) = delete;
    PageSet& operator=(const PageSet&) = delete;
    // The page object of `kind`; null for a page no family shows.
    GridPage* Of(int kind) const;

private:
    std::vector<std::unique_ptr<GridPage>> families_;
    std::vector<GridPage*> byRow_; // by the table's rows
};

} // namespace ondrava

// ---- Groups of pages, read from the table or by the families' own codes ----
// The record kind behind a route page; -1 for pages without one.
int RouteKindOfPage(int dataKind);
// Pages that show the levelling or the control network alone and need no route.
bool IsSurveyNetworkPage(int dataKind);
// The three layers of the tunnel contour templates.
bool IsTunnelItemPage(int dataKind);
// DK_PLATE_WIDTH, DK_PLATE_SLOPE: a row a station, a cell a change point of one plate.
bool IsPlateChangePage(int dataKind);
// Pages whose rows are entries of a list the document holds, row r showing entry r - 1.
bool IsDocumentListPage(int dataKind);
// The network input pages (known points, a station's observations, azimuths): like the route pages
// they end with a blank row, into which a new record is typed.
bool IsNetworkInputPage(int dataKind);
// How many known points the network of a known-point page holds at most.
int KnownPointSlots(int dataKind);
