#pragma once
// The data grid view of the benchmarks: a document, prepared by the benchmark before the view joins
// it, and the view shown offscreen.

#include "document/ondrava_pc_doc.h"
#include "bench/offscreen_setup.h"
#include "views/ondrava_pc_view.h"

namespace ondrava::bench {

class GridViewSetup {
public:
    GridViewSetup(const GridViewSetup&) = delete;
    GridViewSetup& operator=(const GridViewSetup&) = delete;
    virtual ~GridViewSetup() {
        delete view;
        delete doc;
        delete app;
    }

    QApplication* app = nullptr;
    COndravaPcDoc* doc = nullptr;
    COndravaPcView* view = nullptr;

protected:
    // `prepare` fills the new document; then the view is made and shown.
    template <typename Prepare> explicit GridViewSetup(Prepare prepare) : app(StartOffscreenApplication()) {
        doc = new COndravaPcDoc;
        prepare(*doc);
        view = new COndravaPcView(doc);
        ShowOffscreen(*view);
    }
};

} // namespace ondrava::bench
