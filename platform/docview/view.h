#pragma once
// The view base: a window that shows part of a document. A view joins one document
// (CDocument::AddView), reads and changes it, and is told of changes through OnUpdate; views do not
// talk to each other.

#include "platform/docview/cmd_target.h"

class CDocument;

class CView : public CCmdTarget {
public:
    CView() = default;
    // Leaves its document.
    ~CView() override;

    CDocument* GetDocument() const { return document_; }

    // After a new or opened document: by default OnUpdate(null, 0).
    virtual void OnInitialUpdate();
    // Another view (sender; null for the document itself) changed the document; `hint` says what.
    virtual void OnUpdate(CView* sender, long hint);
    // Before the window closes, after the document's questions: a view that holds a file of its own
    // closes it. False: the file is kept, and so is the window.
    virtual bool CanCloseFrame() { return true; }

private:
    friend class CDocument;
    CDocument* document_ = nullptr;
};
