#pragma once
// What the fuzz targets that drive the data grid view share: a document and its view made once for
// the run, a failure that stops the run with the rule it broke, intersection points for the routes
// they build, and the check that no editable cell shows a text its kind refuses.

#include "document/ondrava_pc_doc.h"
#include "fuzz/offscreen_document.h"
#include "model/records.h"
#include "model/route.h"
#include "views/cell_input.h"
#include "views/ondrava_pc_view.h"

#include <cstdio>
#include <cstdlib>

namespace ondrava::fuzz {

// libFuzzer keeps the input that broke the rule.
[[noreturn]] inline void Fail(const char* why) {
    std::fprintf(stderr, "broken: %s\n", why);
    std::abort();
}

struct GridViewTarget {
    COndravaPcDoc* doc = nullptr;
    COndravaPcView* view = nullptr;
};

// The application, then `prepare` (the handlers the target installs), then the document and its
// grid view, once for the run.
template <typename Prepare> GridViewTarget& StartGridView(const char* programName, Prepare prepare) {
    static GridViewTarget target;
    static const bool ready = [&] {
        StartOffscreenApplication(programName);
        prepare();
        target.doc = new COndravaPcDoc;
        target.view = new COndravaPcView(target.doc);
        return true;
    }();
    (void)ready;
    return target;
}

inline JD_POINT Jd(double n, double e, double radius) {
    JD_POINT p{};
    p.N = n;
    p.E = e;
    p.Radius = radius;
    return p;
}

// Every editable cell shows a text its kind takes: what was entered and taken, what a writer or the
// page wrote, or, after a refused edit, the text the cell held before.
inline void CheckCells(const COndravaPcView& view, const CRoute& route, int page) {
    const CGridCtrl& grid = *view.Grid();
    for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r)
        for (int c = grid.GetFixedColumnCount(); c < grid.GetColumnCount(); ++c)
            if (grid.IsCellEditable(r, c) &&
                !ondrava::CellTextRefusal(&route, page, c, grid.GetItemText(r, c)).isEmpty())
                Fail("a cell shows a text it refuses");
}

} // namespace ondrava::fuzz
