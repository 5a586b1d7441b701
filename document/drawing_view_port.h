#pragma once
// What the document asks of the drawing view: to show a located point, a box or the whole drawing,
// when the view is shown. The document holds its drawing view as this port and knows nothing more of
// it; CModifyViewLink (document/modify_view_link.h) implements it for the drawing widget.

#include "platform/docview/view.h"

class COndravaPcDoc;

class CDrawingViewPort : public CView {
public:
    CDrawingViewPort() = default;
    // Leaves the document's drawing-view place (COndravaPcDoc::AddDrawingView).
    ~CDrawingViewPort() override;
    CDrawingViewPort(const CDrawingViewPort&) = delete;
    CDrawingViewPort& operator=(const CDrawingViewPort&) = delete;

    // False while the view is hidden or gone: a locate leaves it alone then.
    virtual bool IsShown() const = 0;
    // Puts the world point (east, north) in the middle of the drawing area, at the scale it has.
    virtual void CentreOn(double east, double north) = 0;
    // Fits the box from (east1, north1) to (east2, north2) into the drawing area.
    virtual void ZoomToBox(double east1, double north1, double east2, double north2) = 0;
    // Fits the whole drawing.
    virtual void ZoomExtents() = 0;

private:
    friend class COndravaPcDoc;
    COndravaPcDoc* drawingOf_ = nullptr;
};
