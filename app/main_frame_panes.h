#pragma once
// The views of the main window's panes, made in one place: each row of the left column gets the
// left-hand view of its tab, the right column's upper row the data grid. Every view joins the one
// document.

class CLeftView;
class COndravaPcDoc;
class QWidget;

// The view of row `row` of the left column: the view of tab `row` (0 road design, 1 levelling
// record, 2 control adjustment, 3 data records).
CLeftView* CreateLeftColumnPane(int row, COndravaPcDoc* document, QWidget* parent);

// The data grid above the drawing.
QWidget* CreateGridPane(COndravaPcDoc* document, QWidget* parent);
