#include "platform/ui/enter_as_tab.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ondrava {

CEnterAsTab::CEnterAsTab(QObject* parent) : QObject(parent) {}

void CEnterAsTab::Watch(QWidget* widget) {
    if (widget != nullptr) widget->installEventFilter(this);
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
    // The widget gets Tab in place of the Enter, so that it moves on exactly as Tab moves from it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, key->modifiers() & ~Qt::KeypadModifier);
    QCoreApplication::sendEvent(watched, &tab);
    return true;
}

} // namespace ondrava
