/*
 * Keeps a list of the main window's visible panes and uses it both to move the keyboard focus and
 * to place the marker round the pane that holds it. The shortcuts lead to CyclePane or StepTab,
 * which set the focus and then call FollowFocus; the application's focusChanged signal leads there
 * too, so clicks also move the marker. FollowFocus records the pane in framed_ and watches it
 * through event filters, and PlaceMarker fits the marker to it. The pane list is rebuilt on each
 * call, so an index holds only while the same panes show.
 */
#include "app/pane_focus.h"

#include "app/main_frame.h"
#include "drawing/ui/modify_view.h"
#include "platform/ui/property_grid.h"
#include "views/left/left_view.h"
#include "views/ondrava_pc_view.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QShortcut>
#include <QTreeWidget>

namespace {

constexpr int kMarkerWidth = 2;

// A pane squeezed to zero width or height counts as hidden, even though Qt may still call it
// visible.
bool Shows(const QWidget* widget) {
    return widget != nullptr && widget->isVisible() && widget->width() > 0 && widget->height() > 0;
}

} // namespace

CPaneFocusMarker::CPaneFocusMarker(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("paneFocusMarker"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a filled background the pane stays visible inside the frame.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void CPaneFocusMarker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight), kMarkerWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the outline, so the rectangle is inset by half its width to keep the
    // stroke inside the widget: at 100 by 50 it runs from (1,1) to (99,49).
    painter.drawRect(QRectF(rect()).adjusted(kMarkerWidth / 2.0, kMarkerWidth / 2.0, -kMarkerWidth / 2.0,
                                             -kMarkerWidth / 2.0));
}

CPaneFocus::CPaneFocus(CMainFrame* frame) : QObject(frame), frame_(frame), marker_(new CPaneFocusMarker(frame)) {
    auto add = [this](QKeySequence keys, auto slot) {
        auto* shortcut = new QShortcut(keys, frame_);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    add(QKeySequence(Qt::Key_F6), [this] { CyclePane(1); });
    add(QKeySequence(Qt::SHIFT | Qt::Key_F6), [this] { CyclePane(-1); });
    add(QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { StepTab(1); });
    add(QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { StepTab(-1); });
    // The drawing takes the focus only from F6 or a click, never from Tab in passing.
    if (CModifyView* drawing = frame_->DrawingView()) drawing->setFocusPolicy(Qt::ClickFocus);
    connect(qApp, &QApplication::focusChanged, this, &CPaneFocus::FollowFocus);
}

CPaneFocus::~CPaneFocus() = default;

QList<CPaneFocus::Pane> CPaneFocus::Panes() const {
    QList<Pane> panes;
    auto add = [&](QWidget* area, QWidget* target) {
        if (Shows(area) && Shows(target)) panes.append(Pane{area, target});
    };
    CLeftView* left = frame_->VisibleLeftView();
    if (left != nullptr) {
        QTreeWidget* tree = left->IsResultTreeShown() ? left->ResultTree() : left->InputTree();
        add(tree, tree);
    }
    if (auto* grid = qobject_cast<COndravaPcView*>(frame_->GridView())) add(grid, grid->Grid());
    if (left != nullptr) {
        CPropertyGridCtrl* properties = left->PropertyGrid();
        add(properties, properties->Tree());
    }
    add(frame_->DrawingView(), frame_->DrawingView());
    return panes;
}

// A focused child widget, such as an editor inside a pane, counts as that pane.
int CPaneFocus::FocusedPane() const {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) return -1;
    const QList<Pane> panes = Panes();
    for (int i = 0; i < panes.size(); ++i)
        if (panes[i].area == focus || panes[i].area->isAncestorOf(focus)) return i;
    return -1;
}

void CPaneFocus::CyclePane(int step) {
    const QList<Pane> panes = Panes();
    if (panes.isEmpty()) return;
    const int count = static_cast<int>(panes.size());
    const int current = FocusedPane();
    // Adding count before the second remainder keeps the index from going negative: with 4 panes,
    // -1 from pane 0 gives (-1 + 4) % 4 = 3.
    const int next = current < 0 ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
    panes[next].target->setFocus(Qt::ShortcutFocusReason);
    // Needed when the target already had the focus, since Qt then sends no focusChanged.
    FollowFocus();
}

void CPaneFocus::StepTab(int step) {
    CLeftView* left = frame_->VisibleLeftView();
    if (left == nullptr) return;
    const int tabs = CLeftView::kTabCount;
    left->SelectTab(((left->TabIndex() + step) % tabs + tabs) % tabs);
    // Asked for again, because the switch may have changed which view is visible.
    if (CLeftView* shown = frame_->VisibleLeftView()) {
        QTreeWidget* tree = shown->IsResultTreeShown() ? shown->ResultTree() : shown->InputTree();
        tree->setFocus(Qt::ShortcutFocusReason);
    }
    FollowFocus();
}

void CPaneFocus::FollowFocus() {
    const int index = FocusedPane();
    QWidget* area = index >= 0 ? Panes().at(index).area : nullptr;
    if (area != framed_) {
        // Watch the framed pane and what holds it: a splitter that moves or hides them moves the frame.
        for (const QPointer<QWidget>& widget : watched_)
            if (widget) widget->removeEventFilter(this);
        watched_.clear();
        framed_ = area;
        // The walk stops below the main window, whose own events need no filter.
        for (QWidget* w = area; w != nullptr && w != frame_; w = w->parentWidget()) {
            w->installEventFilter(this);
            watched_.append(w);
        }
    }
    PlaceMarker();
}

void CPaneFocus::PlaceMarker() {
    // framed_ is a QPointer, so it turns null if the pane is destroyed.
    if (!framed_ || !Shows(framed_)) {
        marker_->hide();
        return;
    }
    // The marker is a child of the main window, so its geometry must be in that window's
    // coordinates.
    const QRect area(framed_->mapTo(frame_, QPoint(0, 0)), framed_->size());
    marker_->setGeometry(area);
    marker_->raise();
    marker_->show();
    marker_->update();
}

bool CPaneFocus::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        PlaceMarker();
        break;
    default:
        break;
    }
    // The event is only observed; the base class lets it go on to its widget.
    return QObject::eventFilter(watched, event);
}
