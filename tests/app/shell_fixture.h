#pragma once
// What the tests of the program's shell share: everything of the document tests (settings, data
// folder, scripted dialogs and shell starts, recorded messages), the XDG data and cache folders in the
// test's own folder, no update server unless a test names one, and a start-up that waits for the steps
// after the first paint.

#include "app/ondrava_pc_app.h"
#include "tests/document/document_fixture.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>

namespace ondrava::test {

class ShellTestBase : public DocumentTestBase {
protected:
    ShellTestBase() {
        setenv("XDG_DATA_HOME", (folder.Path() / "xdg").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder.Path() / "xdg-cache").c_str(), 1);
        setenv("ONDRAVA_UPDATE_URL", "", 1);
        // A test closes the window and goes on with the next; the test main's loop does not end.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    ~ShellTestBase() override {
        unsetenv("ONDRAVA_UPDATE_URL");
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CACHE_HOME");
    }

    // InitInstance, then the event loop until the steps after the first paint are done.
    static bool Start(COndravaPcApp& app, const QStringList& arguments = {QStringLiteral("OndravaPc")}) {
        bool finished = false;
        QObject::connect(&app, &COndravaPcApp::startUpFinished, &app, [&finished] { finished = true; });
        if (!app.InitInstance(arguments)) return false;
        return QTest::qWaitFor([&finished] { return finished; }, 10000);
    }
};

} // namespace ondrava::test
