#pragma once
// The drawing view's place among the document's views: the drawing view is a widget of the drawing
// code, which knows nothing of documents; this view joins it to the document, so that the document's
// locate request and its initial update reach it.

#include "platform/docview/view.h"

#include <QPointer>

class CModifyView;

class CModifyViewLink : public CView {
public:
    explicit CModifyViewLink(CModifyView* view);

    // Null once the widget is gone.
    CModifyView* View() const;
    // The drawing view's own initial update: no interactive mode, and the generator's notices go to it.
    void OnInitialUpdate() override;

private:
    QPointer<CModifyView> view_;
};
