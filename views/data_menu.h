#pragma once
// The grid's context menu as data: what its preparation looks at and the entries it keeps.

#include <QString>

// One entry of the grid's context menu (the "数据输入" menu): a command (id 0: a separator) with its
// text and whether it is enabled.
struct DataMenuEntry {
    int id = 0;
    QString text;
    bool enabled = true;
    friend bool operator==(const DataMenuEntry&, const DataMenuEntry&) = default;
};

// What the context menu's preparation looks at.
struct DataMenuContext {
    int dataKind = 0;
    int side = 1;               // COndravaPcDoc::m_nSide
    bool focusValid = false;    // the focused cell is a valid cell
    bool focusCellEmpty = true; // ... and has no text
    int focusRow = -1;
    int rowCount = 0;
    bool canEditSelection = false; // CanEditSelection(false)
    bool canEditSingleRow = false; // CanEditSelection(true)
    bool hasSelection = false;     // a range is selected
    bool clipboardHasText = false;
};
