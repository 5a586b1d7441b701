#pragma once
// Enter as Tab: in the watched widgets Return and Enter move the focus on as Tab would, instead of
// reaching the dialog's default button. Data-entry dialogs use it so that a value typed and confirmed
// with Enter leads to the next field rather than closing the dialog half filled. The modifiers go
// with the key: Shift+Enter moves back as Shift+Tab does.

#include <QObject>

#include <initializer_list>

class QWidget;

namespace ondrava {

class CEnterAsTab : public QObject {
    Q_OBJECT
public:
    explicit CEnterAsTab(QObject* parent = nullptr);

    // Watches `widget` (null is ignored); a widget that goes is forgotten by Qt itself.
    void Watch(QWidget* widget);
    // A filter owned by `owner` that watches the widgets.
    static CEnterAsTab* Install(QObject* owner, std::initializer_list<QWidget*> widgets);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ondrava
