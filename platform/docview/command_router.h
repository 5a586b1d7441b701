#pragma once
// Command routing by numeric id, in place of the framework's message maps.
//
// Every command of the menus and toolbars is registered once with its id and menu text, which gives
// it one QAction. Triggering the action runs the handler of the first target that has one, asked in
// the order the target list gives (the active view, the document, the frame, the application).
// Whether the command is enabled and checked is decided the same way: the first target with an update
// handler for the id decides; without one the command is enabled exactly when some target handles
// it, so a command that no target handles shows disabled. The states are brought up to date when the
// event loop is about to wait (the framework's idle time) and before a watched menu opens.

#include "platform/docview/cmd_target.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;

class CCommandRouter : public QObject {
    Q_OBJECT
public:
    using TargetList = std::function<std::vector<CCmdTarget*>()>;

    explicit CCommandRouter(QObject* parent = nullptr);
    ~CCommandRouter() override;

    // Registers a command with its menu text; a text after a tab ("保存(&S)\tCtrl+S") is the shortcut.
    // A second registration of an id changes its text. Returns the command's action.
    QAction* RegisterCommand(int id, const QString& text);
    // Null for an id never registered.
    QAction* Action(int id) const;
    std::vector<int> Commands() const;

    void SetTargets(TargetList targets);

    // Runs the command on the first target that handles it, when its state allows it. False when it
    // is disabled or no target handles it.
    bool Execute(int id);
    // The state the targets give the command now.
    CCmdUI QueryState(int id) const;
    // Applies the current state to every registered action.
    void UpdateCommandStates();

    // The states are updated before `menu` opens.
    void WatchMenu(QMenu* menu);
    // Whether the states are updated whenever the event loop is about to wait (on by default).
    void SetUpdateWhenIdle(bool on);

private:
    void OnIdle();

    TargetList targets_;
    std::map<int, QAction*> actions_;
    QMetaObject::Connection idle_;
    bool updating_ = false;
};
