#pragma once
// Enter as Tab: in the watched widgets Return and Enter move the focus on as Tab would, instead of
// reaching the dialog's default button. Data-entry dialogs use it so that a value typed and confirmed
// with Enter leads to the next field rather than closing the dialog half filled. The modifiers go
// with the key: Shift+Enter moves back as Shift+Tab does.
//
// The controls that end an input step are watched as action controls instead: there Return and Enter
// run the step's action (a button's click, say the dialog's computation) and go no further, neither
// on to the next control nor to the default button.

#include <QObject>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QAbstractButton;
class QWidget;

namespace ondrava {

class CEnterAsTab : public QObject {
    Q_OBJECT
public:
    explicit CEnterAsTab(QObject* parent = nullptr);

    // Watches `widget` (null is ignored); a widget that goes is forgotten by Qt itself.
    void Watch(QWidget* widget);
    // Return and Enter in `control` run `action` (a control watched twice keeps the last role).
    void WatchAction(QWidget* control, std::function<void()> action);
    // Return and Enter in `control` click `button`; a button watched with itself clicks itself.
    void WatchAction(QWidget* control, QAbstractButton* button);
    // A filter owned by `owner` that watches the widgets.
    static CEnterAsTab* Install(QObject* owner, std::initializer_list<QWidget*> widgets);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Action controls and their actions; a control that goes is dropped with its entry.
    std::vector<std::pair<QObject*, std::function<void()>>> actions_;
};

} // namespace ondrava
