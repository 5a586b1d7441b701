#include "document/modify_view_link.h"

#include "drawing/ui/modify_view.h"

CModifyViewLink::CModifyViewLink(CModifyView* view) : view_(view) {}

CModifyView* CModifyViewLink::View() const {
    return view_.data();
}

void CModifyViewLink::OnInitialUpdate() {
    if (view_) view_->OnInitialUpdate();
}
