#pragma once
// The status bar's lock-key panes: "CAP", "NUM" and "SCRL" while the lock is on, empty while it is off
// and where the desktop gives no lock state (Wayland). They are read again on every key event and
// whenever the program gets the focus back (a lock may have changed in another program meanwhile).

#include "app/lock_state.h"

#include <QObject>

#include <memory>

class QLabel;
class QStatusBar;

namespace ondrava {

// The desktop's source: the X server's indicators on the X11 platform, none elsewhere.
std::unique_ptr<ILockStateSource> MakeDesktopLockSource();

class CLockIndicators : public QObject {
    Q_OBJECT
public:
    // Adds the three panes to the right of `bar`; `source` may be null (the panes stay empty).
    CLockIndicators(QStatusBar* bar, std::unique_ptr<ILockStateSource> source);
    ~CLockIndicators() override;

    // Reads the state and shows it.
    void Refresh();
    QLabel* Caps() const { return caps_; }
    QLabel* Num() const { return num_; }
    QLabel* Scroll() const { return scroll_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<ILockStateSource> source_;
    QLabel* caps_;
    QLabel* num_;
    QLabel* scroll_;
    bool refreshQueued_ = false;
};

} // namespace ondrava
