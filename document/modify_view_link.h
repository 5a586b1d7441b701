#pragma once
// The drawing view's place among the document's views: the drawing view is a widget of the drawing
// code, which knows nothing of documents; this view joins it to the document, so that the document's
// locate requests (CDrawingViewPort) and its initial update reach it.

#include "document/drawing_view_port.h"

#include <QPointer>

class CModifyView;

class CModifyViewLink : public CDrawingViewPort {
public:
    explicit CModifyViewLink(CModifyView* view);

    // Null once the widget is gone.
    CModifyView* View() const;
    // The drawing view's own initial update: no interactive mode, and the generator's notices go to it.
    void OnInitialUpdate() override;

    bool IsShown() const override;
    // The point goes to the middle of the drawing area, which lies below the view's toolbar.
    void CentreOn(double east, double north) override;
    void ZoomToBox(double east1, double north1, double east2, double north2) override;
    void ZoomExtents() override;

private:
    QPointer<CModifyView> view_;
};
