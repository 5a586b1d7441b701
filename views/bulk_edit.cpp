// A bulk edit of the grid view: many cells written through the end of an edit, with the work that
// follows a change done once at the end instead of once per cell (see ondrava_pc_view.h).
#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "model/route.h"

COndravaPcView::BulkEdit::BulkEdit(COndravaPcView& view, long hint)
    : view_(view), outermost_(view.m_pBulkEdit), hint_(hint), page_(view.DataKind()) {
    if (outermost_ != nullptr) return;
    view_.m_pBulkEdit = this;
    if (COndravaPcDoc* doc = view_.GetDocument()) {
        // The writers' own drawing requests do nothing meanwhile.
        drawing_ = doc->m_bDrawing;
        doc->m_bDrawing = 0;
    }
    CGridCtrl& grid = *view_.Grid();
    redraw_ = grid.IsRedrawOn();
    grid.SetRedraw(false);
}

COndravaPcView::BulkEdit::~BulkEdit() {
    if (outermost_ != nullptr) return;
    Flush();
    view_.m_pBulkEdit = nullptr;
    COndravaPcDoc* doc = view_.GetDocument();
    if (doc != nullptr) doc->m_bDrawing = drawing_;
    CRoute* route = view_.CurrentRoute();
    if (changed_ && doc != nullptr && route != nullptr) {
        // The change points were appended as they came: the plates' index ranges follow them now,
        // and the page, whose cells kept indices of the unsorted points, is laid out again.
        if (page_ == DK_PLATE_WIDTH) route->SortWidePlusPoints();
        if (page_ == DK_PLATE_SLOPE) route->SortSuperElePoints();
        if (IsPlateChangePage(page_)) refill_ = true;
        if (refill_ && doc->m_nDataKind == page_) view_.OnUpdate(nullptr, 0);
        doc->UpdateAllViews(&view_, hint_);
        if (page_ == DK_BREAK_CHAINS || page_ == DK_JD_LINE || page_ == DK_ELEMENT_LINE)
            doc->StartGraphWorker();
        else
            doc->RequestGraphRedraw(page_);
    }
    view_.Grid()->SetRedraw(redraw_);
}

void COndravaPcView::BulkEdit::Changed() {
    if (outermost_ != nullptr)
        outermost_->Changed();
    else
        changed_ = true;
}

void COndravaPcView::BulkEdit::RefillAtEnd() {
    if (outermost_ != nullptr) {
        outermost_->RefillAtEnd();
        return;
    }
    changed_ = true;
    refill_ = true;
}

void COndravaPcView::BulkEdit::WriteLater(int row) {
    if (outermost_ != nullptr) {
        outermost_->WriteLater(row);
        return;
    }
    if (pendingRow_ != row) Flush();
    pendingRow_ = row;
}

void COndravaPcView::BulkEdit::Flush() {
    if (outermost_ != nullptr) {
        outermost_->Flush();
        return;
    }
    const int row = pendingRow_;
    pendingRow_ = -1;
    if (row >= 0) view_.WriteRowBack(row);
}

// The row writer for an edited row: now, or in a bulk edit when its edits end.
void COndravaPcView::WriteEditedRow(int row) {
    if (m_pBulkEdit != nullptr)
        m_pBulkEdit->WriteLater(row);
    else
        WriteRowBack(row);
}
