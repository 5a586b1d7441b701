/*
 * Passes the document's locate requests and initial update on to the drawing widget, and does
 * nothing once that widget is gone.
 */
#include "document/modify_view_link.h"

#include "drawing/ui/modify_view.h"

CModifyViewLink::CModifyViewLink(CModifyView* view) : view_(view) {}

CModifyView* CModifyViewLink::View() const {
    return view_.data();
}

void CModifyViewLink::OnInitialUpdate() {
    if (view_) view_->OnInitialUpdate();
}

bool CModifyViewLink::IsShown() const {
    return view_ != nullptr && view_->isVisible();
}

// Moves the origin and leaves the scale t.s alone. With T 40 and H 640, cy is 340, the middle of
// the strip below T, not 320, the middle of the whole height.
void CModifyViewLink::CentreOn(double east, double north) {
    if (!view_) return;
    ondrava::ViewTransform& t = view_->Transform();
    const double cx = t.W / 2.0;
    const double cy = t.T + (t.H - t.T) / 2.0;
    t.ox = east - (cx + t.W) * t.s;
    t.oy = north - (t.T - cy) * t.s;
    view_->RenderBuffer();
    view_->update();
}

void CModifyViewLink::ZoomToBox(double east1, double north1, double east2, double north2) {
    // World x is east.
    if (view_) view_->ZoomToRect(east1, north1, east2, north2);
}

void CModifyViewLink::ZoomExtents() {
    if (view_) view_->ZoomExtents();
}
