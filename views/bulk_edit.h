#pragma once
// A bulk edit of the data grid view: many cells written through the end of an edit as one change.

#include "platform/ui/wait_cursor.h"
#include "views/ondrava_pc_view.h"

// Paste, clear, cut, import, mirror and the page tools write many cells through the end of an
// edit. While a BulkEdit lives, the end of an edit does only its per-cell work: a text is refused
// or taken, the blank row gets its record, an emptied row goes; the row writer runs once the
// edits move to another row; the change-point pages append a new point at the end of its list
// (so that the point indices the cells keep stay valid) and are neither sorted nor refilled; no
// focus move, UpdateAllViews or drawing request. The document's drawing is off, the grid does not
// repaint, one wait cursor shows. When the outermost one ends after a change: the last row
// written, one sort and one refill of a change-point page (of any page after RefillAtEnd), one
// UpdateAllViews to the other views, one drawing request (the plan on the alignment pages).
class COndravaPcView::BulkEdit {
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
