/*
 * Forwards the page families' grid and document calls to the view that owns them, and gives route
 * pages their default record deletion. The bodies stand here because the header only
 * forward-declares the view, whose full type they need.
 */
#include "views/pages/grid_page.h"

#include "model/route.h"
#include "views/ondrava_pc_view.h"

namespace ondrava {

// Turns the route's result into a count: only a negative one means nothing was deleted, so a
// result of 0 still gives 1.
int GridPage::DeleteRouteRecord(CRoute* route, int /*kind*/, RouteKind rk, int record, int sub) {
    return route->DeleteRecord(rk, record, sub) < 0 ? 0 : 1;
}

COndravaPcDoc* GridPage::GetDocument() const {
    return view_.GetDocument();
}
CRoute* GridPage::CurrentRoute() const {
    return view_.CurrentRoute();
}
CGridCtrl* GridPage::Grid() const {
    return view_.Grid();
}
double GridPage::Tolerance() const {
    return view_.Tolerance();
}
int GridPage::DataKind() const {
    return view_.DataKind();
}
bool GridPage::InBulkEdit() const {
    return view_.InBulkEdit();
}
PageOptionLists& GridPage::Lists() const {
    return view_;
}
// Fillers pass -1 to append and stop at a negative result, before any cell of that row is written.
int GridPage::InsertGridRow(int row) {
    return view_.InsertGridRow(row);
}
int GridPage::SetGridSize(int rows, int columns) {
    return view_.SetGridSize(rows, columns);
}
void GridPage::SetReadOnlyCells(int row, int first, int last, const QColor& colour) {
    view_.SetReadOnlyCells(row, first, last, colour);
}
void GridPage::SetComputedCells(int row, int first, int last) {
    view_.SetComputedCells(row, first, last);
}
void GridPage::SetEditableCells(int row, int first, int last) {
    view_.SetEditableCells(row, first, last);
}
void GridPage::SetComputed(int row, int col) {
    view_.SetComputed(row, col);
}
void GridPage::SetCombo(int row, int col, const QStringList& list, int style) {
    view_.SetCombo(row, col, list, style);
}
void GridPage::FocusCell(int row, int col) {
    view_.FocusCell(row, col);
}
void GridPage::MakeRowReadOnly(int row) {
    view_.MakeRowReadOnly(row);
}
void GridPage::ShowCellHint(int row, int col, bool changeHeaders) {
    view_.ShowCellHint(row, col, changeHeaders);
}
// Goes through the view's own update, so row numbers taken before the call may no longer fit
// afterwards.
void GridPage::Refill() {
    view_.OnUpdate(nullptr, 0);
}

} // namespace ondrava
