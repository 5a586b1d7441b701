/*
 * Turns action triggers into calls on command targets and carries the targets' answers back to the
 * actions. Execute and QueryState ask for the target list anew on each call, so routing follows
 * whatever the list function returns at that moment. UpdateCommandStates writes the result of
 * QueryState into the registered actions; the idle connection and the watched menus drive it.
 */
#include "platform/docview/command_router.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QKeySequence>
#include <QMenu>

CCommandRouter::CCommandRouter(QObject* parent) : QObject(parent) {
    SetUpdateWhenIdle(true);
}

CCommandRouter::~CCommandRouter() {
    disconnect(idle_);
}

QAction* CCommandRouter::RegisterCommand(int id, const QString& text) {
    // "保存(&S)\tCtrl+S" splits into the label "保存(&S)" and the shortcut "Ctrl+S"; a text without a
    // tab leaves an existing shortcut alone.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    const QString label = tab < 0 ? text : text.left(tab);
    // A reference to the map slot, null for a new id, so the assignment below also stores the
    // action.
    QAction*& action = actions_[id];
    if (action == nullptr) {
        action = new QAction(label, this);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    } else {
        action->setText(label);
    }
    if (tab >= 0) action->setShortcut(QKeySequence(text.mid(tab + 1)));
    return action;
}

QAction* CCommandRouter::Action(int id) const {
    auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

std::vector<int> CCommandRouter::Commands() const {
    std::vector<int> ids;
    for (const auto& [id, action] : actions_)
        ids.push_back(id);
    return ids;
}

void CCommandRouter::SetTargets(TargetList targets) {
    targets_ = std::move(targets);
}

bool CCommandRouter::Execute(int id) {
    // A shortcut reaches here even while the menu shows the command disabled.
    if (!QueryState(id).Enabled()) return false;
    if (!targets_) return false;
    for (CCmdTarget* target : targets_())
        if (target != nullptr && target->OnCmdMsg(id)) return true;
    return false;
}

CCmdUI CCommandRouter::QueryState(int id) const {
    CCmdUI ui(id);
    if (!targets_) {
        ui.Enable(false);
        return ui;
    }
    const std::vector<CCmdTarget*> targets = targets_();
    // The first update handler decides alone. The state starts enabled, so a handler that only
    // sets the check mark leaves the command enabled.
    for (CCmdTarget* target : targets)
        if (target != nullptr && target->OnUpdateCmdUI(ui)) return ui;
    bool handled = false;
    for (CCmdTarget* target : targets)
        if (target != nullptr && target->HasCommandHandler(id)) handled = true;
    ui.Enable(handled);
    return ui;
}

void CCommandRouter::UpdateCommandStates() {
    // Changing an action emits signals, and a slot that leads back here must not start a second
    // pass.
    if (updating_) return;
    updating_ = true;
    for (const auto& [id, action] : actions_) {
        const CCmdUI ui = QueryState(id);
        if (action->isEnabled() != ui.Enabled()) action->setEnabled(ui.Enabled());
        if (ui.Checked() != action->isChecked()) {
            // QAction ignores setChecked while it is not checkable, so a command becomes checkable
            // the first time its state differs.
            action->setCheckable(true);
            action->setChecked(ui.Checked());
        }
        if (ui.TextSet() && action->text() != ui.Text()) action->setText(ui.Text());
        if (ui.VisibleSet() && action->isVisible() != ui.Visible()) action->setVisible(ui.Visible());
    }
    updating_ = false;
}

void CCommandRouter::WatchMenu(QMenu* menu) {
    connect(menu, &QMenu::aboutToShow, this, &CCommandRouter::UpdateCommandStates);
}

void CCommandRouter::SetUpdateWhenIdle(bool on) {
    // Dropping the old connection first keeps repeated calls from running the update twice per
    // wait.
    disconnect(idle_);
    idle_ = {};
    if (!on) return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
    if (dispatcher != nullptr)
        idle_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CCommandRouter::OnIdle);
}

void CCommandRouter::OnIdle() {
    // Only the states that change touch their actions, so an idle update that finds nothing new
    // posts nothing and the loop goes to sleep.
    UpdateCommandStates();
}
