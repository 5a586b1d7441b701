#include "platform/ui/enter_as_tab.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace ondrava {

CEnterAsTab::CEnterAsTab(QObject* parent) : QObject(parent) {}

void CEnterAsTab::Watch(QWidget* widget) {
    if (widget == nullptr) return;
    std::erase_if(actions_, [widget](const auto& entry) { return entry.first == widget; });
    widget->installEventFilter(this);
}

void CEnterAsTab::WatchAction(QWidget* control, std::function<void()> action) {
    if (control == nullptr) return;
    control->installEventFilter(this);
    const auto known = std::find_if(actions_.begin(), actions_.end(), [control](const auto& entry) { return entry.first == control; });
    if (known != actions_.end()) {
        known->second = std::move(action);
        return;
    }
    // Forgotten when it goes, so that another object at its address is not taken for it.
    connect(control, &QObject::destroyed, this, [this](QObject* gone) {
        std::erase_if(actions_, [gone](const auto& entry) { return entry.first == gone; });
    });
    actions_.emplace_back(control, std::move(action));
}

void CEnterAsTab::WatchAction(QWidget* control, QAbstractButton* button) {
    WatchAction(control, [button = QPointer<QAbstractButton>(button)] {
        if (button != nullptr) button->click();
    });
}

CEnterAsTab* CEnterAsTab::Install(QObject* owner, std::initializer_list<QWidget*> widgets) {
    auto* filter = new CEnterAsTab(owner);
    for (QWidget* widget : widgets) filter->Watch(widget);
    return filter;
}

bool CEnterAsTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return QObject::eventFilter(watched, event);
    const auto action = std::find_if(actions_.begin(), actions_.end(), [watched](const auto& entry) { return entry.first == watched; });
    if (action != actions_.end()) {
        // A copy: the action may watch or forget controls while it runs.
        const std::function<void()> run = action->second;
        if (run) run();
        return true;
    }
    // The widget gets Tab in place of the Enter, so that it moves on exactly as Tab moves from it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, key->modifiers() & ~Qt::KeypadModifier);
    QCoreApplication::sendEvent(watched, &tab);
    return true;
}

} // namespace ondrava
