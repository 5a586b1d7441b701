#pragma once
// The wait cursor for the length of a scope: set when made, the previous cursor back when it goes.
// Nested scopes stack, as the application's override cursors do.

#include <QGuiApplication>

namespace ondrava {

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace ondrava
