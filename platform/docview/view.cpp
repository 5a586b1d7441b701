/*
 * Detaches a dying view from its document and supplies the default update handlers.
 */
#include "platform/docview/view.h"

#include "platform/docview/document.h"

CView::~CView() {
    if (document_ != nullptr) document_->RemoveView(this);
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0);
}

void CView::OnUpdate(CView*, long) {}
