#pragma once
// The application object of Stavlin: makes the QApplication, runs the updater's dialog modally and
// ends with it.

#include <QApplication>

class CStavlinApp {
public:
    CStavlinApp(int& argc, char** argv);

    // The settings store's names, the message handler and the dialog, run modally; then any download
    // the check left running is stopped. The program's exit code (0).
    int InitInstance();

private:
    QApplication application_;
};
