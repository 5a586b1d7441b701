/*
 * Clears the document's pointer to its drawing view when that view is destroyed.
 */
#include "document/drawing_view_port.h"

#include "document/ondrava_pc_doc.h"

CDrawingViewPort::~CDrawingViewPort() {
    if (drawingOf_ != nullptr) drawingOf_->drawingView_ = nullptr;
}
