#pragma once
// Whether a command of the data grid view may run, as one rule over what the view knows when it asks:
// the page, the document, the selection, the clipboard and the page tools. The view's update handlers
// ask it for every row, clipboard, import, mirror and page-tool command; the commands themselves
// (views/row_commands.cpp, views/grid_clipboard.cpp, views/page_tools.cpp) rely on it and check no
// more than they need.
//
// Pages that change the project take edits only while the document is editable, and the broken
// chains not while the page is held for a broken chain other than the first (m_nCurrentRecord > 0,
// the page a declined question protects): whatever would write such a page (insert, delete, move,
// clear, cut, paste, import, mirror, the page tools) is refused there.

namespace ondrava {

struct RowCommandState {
    int command = 0;        // the command id (document/command_ids.h, platform/docview/framework_commands.h)
    int page = 0;           // COndravaPcDoc::m_nDataKind
    bool editable = false;  // COndravaPcDoc::m_bEditable
    int currentRecord = -1; // COndravaPcDoc::m_nCurrentRecord
    int side = 1;           // COndravaPcDoc::m_nSide

    // The selection (COndravaPcView::CanEditSelection, HasSelectedText).
    bool selectionOnRecord = false; // starts on a row that shows a record
    bool singleRecordRow = false;   // ... and is that one row
    bool selectionHasText = false;  // some selected cell has text
    // The row a move takes (the focused one) shows a record, and so does its neighbour above / below
    // (COndravaPcView::ShowsRecord).
    bool recordAbove = false;
    bool recordBelow = false;

    bool hasCurrentStation = false; // the control network has a current station (its observation page)
    bool freeKnownSlot = false;     // ... and a known-point slot without a point
    bool clipboardHasText = false;
    bool toolDialogInstalled = false; // the page tool of this command has its dialog
};

// Whether the command is enabled; false for a command this rule does not know.
bool RowCommandEnabled(const RowCommandState& state);

// Pages whose rows the row commands can delete: a record of the route, of the control points, of the
// document's computation lists, of the networks, of a measured section or of the record file.
bool PageDeletesRecords(int page);

// Pages whose rows can swap places with their records.
bool PageMovesRecords(int page);

} // namespace ondrava
