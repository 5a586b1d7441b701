/*
 * Makes the views for the main window's panes and joins each to the document, so that the frame
 * needs no knowledge of the concrete left-hand classes.
 */
#include "app/main_frame_panes.h"

#include "document/ondrava_pc_doc.h"
#include "views/left/left_view.h"
#include "views/left/level_view.h"
#include "views/left/plane_view.h"
#include "views/left/record_view.h"
#include "views/left/work_view.h"
#include "views/ondrava_pc_view.h"

CLeftView* CreateLeftColumnPane(int row, COndravaPcDoc* document, QWidget* parent) {
    CLeftView* view = nullptr;
    switch (row) {
    case 0: // road design
        view = new CWorkView(parent);
        break;
    // The kTab constants must differ from each other and from 0, or the switch does not compile.
    case CLevelView::kTab: // levelling record
        view = new CLevelView(parent);
        break;
    case COndravaRecordView::kTab: // data records
        view = new COndravaRecordView(parent);
        break;
    case CPlaneView::kTab: // control adjustment
        view = new CPlaneView(parent);
        break;
    // Row 4, for example, would get a plain CLeftView that is handed the row number.
    default: // a row without a view of its own
        view = new CLeftView(row, parent);
        break;
    }
    view->SetDocument(document);
    return view;
}

QWidget* CreateGridPane(COndravaPcDoc* document, QWidget* parent) {
    return new COndravaPcView(document, parent);
}
