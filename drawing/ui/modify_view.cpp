/*
 * Turns toolbar commands, mouse input and generator notices into changes of one view transform and
 * a small drag state, then shows the result. A zoom alters the transform, re-renders picture_ and
 * asks for a repaint; paintEvent copies from that picture and paints no entities itself. A pan in
 * progress lives in panX_ and panY_ and reaches the transform through EndPan. Notices pass through
 * the event loop before they are handled, and a newly taken drawing is fitted whole unless it was
 * an edit in place. Nothing can be rendered until resizeEvent has supplied a size and created the
 * picture.
 */
#include "drawing/ui/modify_view.h"

#include "drawing/ui/graph_cad_dialog.h"
#include "drawing/ui/graph_painter.h"
#include "platform/ui/desktop_theme.h"

#include <QAction>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <vector>

using ondrava::CGraphGenerator;

namespace {

// Multiplies the transform's s, the world units covered by one pixel, so a factor above 1 zooms
// out. From s = 1, shown as 1:1000, a step out gives 1:1200 and a step in gives 0.8333, cut to
// 1:833.
constexpr double kZoomStep = 1.2;

struct Command {
    int id;
    const char* text;    // the button's caption: the short form of the tooltip
    const char* tooltip; // status prompt, then the tooltip
    const char* icon;    // the theme icon that names the action (desktop_theme.h)
};

// The view's constructor and UpdateCommandStates use the actions of these ids without a null test,
// so an id they name has to stay in the table.
constexpr Command kCommands[] = {
    {CModifyViewToolBar::kIdZoomExtents, "全图", "显示全部图形\n全图", "zoom-fit-best"},
    {CModifyViewToolBar::kIdWindowZoom, "窗选", "按住鼠标左键拖动一个窗口显示图形\n窗选", "ondrava-zoom-window"},
    {CModifyViewToolBar::kIdZoomIn, "放大", "放大图形\n放大", "zoom-in"},
    {CModifyViewToolBar::kIdZoomOut, "缩小", "缩小图形\n缩小", "zoom-out"},
    {CModifyViewToolBar::kIdPan, "平移", "平移图形\n平移", "ondrava-pan"},
    {CModifyViewToolBar::kIdExportToCad, "CAD", "导出图形到AutoCAD\nCAD", "ondrava-cad-export"},
};

} // namespace

// ---- Toolbar ----

CModifyViewToolBar::CModifyViewToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("CModifyViewToolBar"));
    // The bar is a plain child widget that resizeEvent lays along the top edge, and the
    // transform's T counts on it staying there.
    setMovable(false);
    setFloatable(false);
    QAction* scale = addAction(QString());
    scale->setData(kIdScaleText);
    QAction* spare = addAction(QString());
    spare->setData(kIdSpare);
    spare->setEnabled(false);
    addSeparator();
    for (const Command& command : kCommands) {
        // The part before the line break becomes the status tip, the part after it the tooltip;
        // without a break, value(1) gives an empty tooltip.
        const QStringList parts = QString::fromUtf8(command.tooltip).split(QLatin1Char('\n'));
        QAction* action = addAction(QString::fromUtf8(command.text));
        action->setIcon(ondrava::ThemeIcon(command.icon));
        action->setData(command.id);
        action->setStatusTip(parts.value(0));
        action->setToolTip(parts.value(1));
        // setChecked in UpdateCommandStates has an effect only on checkable actions, so the two
        // modes that stay on need this.
        if (command.id == kIdWindowZoom || command.id == kIdPan) action->setCheckable(true);
    }
}

QAction* CModifyViewToolBar::Action(int id) const {
    // A separator has no data and reads as id 0, hence the extra test.
    for (QAction* action : actions())
        if (action->data().toInt() == id && !action->isSeparator()) return action;
    return nullptr;
}

// ---- View ----

CModifyView::CModifyView(CGraphGenerator* generator, QWidget* parent)
    : QWidget(parent), generator_(generator), toolBar_(new CModifyViewToolBar(this)) {
    // The picture covers every pixel: no erase before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held, and the read-out would stop
    // following the cursor.
    setMouseTracking(true);
    connect(toolBar_->Action(CModifyViewToolBar::kIdZoomExtents), &QAction::triggered, this,
            &CModifyView::OnZoomExtents);
    connect(toolBar_->Action(CModifyViewToolBar::kIdWindowZoom), &QAction::triggered, this,
            &CModifyView::OnWindowZoom);
    connect(toolBar_->Action(CModifyViewToolBar::kIdZoomIn), &QAction::triggered, this, &CModifyView::OnZoomIn);
    connect(toolBar_->Action(CModifyViewToolBar::kIdZoomOut), &QAction::triggered, this,
            &CModifyView::OnZoomOut);
    connect(toolBar_->Action(CModifyViewToolBar::kIdPan), &QAction::triggered, this, &CModifyView::OnPan);
    connect(toolBar_->Action(CModifyViewToolBar::kIdExportToCad), &QAction::triggered, this,
            &CModifyView::exportToCadRequested);
    // The view listens to its own signal, so emitting exportToCadRequested opens the dialog just
    // as the button does.
    connect(this, &CModifyView::exportToCadRequested, this, &CModifyView::OnExportToCad);
    UpdateCommandStates();
}

CModifyView::~CModifyView() {
    // The generator outlives the view, so its callback is taken away here; the QPointer inside the
    // callback covers a call that still comes later.
    if (generator_ != nullptr) generator_->SetNoticeTarget({});
}

void CModifyView::OnInitialUpdate() {
    SetMode(kModeNone);
    drag_ = false;
    if (generator_ == nullptr) return;
    QPointer<CModifyView> view(this);
    generator_->SetNoticeTarget([view](int wParam, int lParam) {
        if (view) view->PostToSelf(wParam, lParam);
    });
}

void CModifyView::PostToSelf(int wParam, int lParam) {
    // Notices are sent on the user-interface thread right after a drawing is taken; the mode of that
    // drawing is read now, since another result may be taken before the queued notice is handled.
    const int takenMode = generator_ != nullptr ? generator_->TakenMode() : ondrava::DM_PLAN;
    // Queued, so the handler runs after the sender has returned. With the view as context object,
    // Qt drops the call if the view is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, wParam, lParam, takenMode] { OnGraphNotify(wParam, lParam, takenMode); },
        Qt::QueuedConnection);
}

QString CModifyView::ScaleText() const {
    return QStringLiteral("比例 1:%1").arg(ondrava::ScaleDenominator(transform_.s));
}

// ---- Picture ----

void CModifyView::RenderBuffer() {
    if (picture_.isNull()) return;
    // A picture of the view's size holds the middle of the whole one, wherever the size now puts it.
    if (marginPending_) pictureOrigin_ = QPoint(transform_.W, transform_.H);
    picture_.fill(Qt::white);
    if (generator_ == nullptr) return;
    QPainter painter(&picture_);
    // The painter of the lists works in pixels of the full picture; the shift lets the same
    // coordinates serve a picture that holds just the middle part.
    painter.translate(-pictureOrigin_);
    CGraphPainter lists(painter, transform_);
    // 1 shows the plan list, 2 the detail list and 3 both, with the detail painted over the plan.
    const int set = generator_->DrawListSet();
    if (set == 1 || set == 3) lists.Paint(generator_->PlanList());
    if (set == 2 || set == 3) lists.Paint(generator_->DetailList());
}

void CModifyView::BuildMargin() {
    // Cleared even when nothing is pending: a pan may have built the margin before the timer
    // fired, and a later growth must be able to schedule again.
    marginScheduled_ = false;
    if (!marginPending_) return;
    // Must be cleared before RenderBuffer, which would otherwise move the origin back to the
    // middle. A basis of 800 by 600 gives a picture of 2400 by 1800 whose origin is (0, 0).
    marginPending_ = false;
    picture_ = QImage(3 * basisW_, 3 * basisH_, QImage::Format_RGB32);
    pictureOrigin_ = QPoint(0, 0);
    RenderBuffer();
}

void CModifyView::ZoomToRect(double minX, double minY, double maxX, double maxY) {
    transform_.ZoomToRect(minX, minY, maxX, maxY);
    ShowNewScale();
}

void CModifyView::ShowNewScale() {
    RenderBuffer();
    update();
    toolBar_->update();
}

void CModifyView::ZoomExtents() {
    CGraphData::ExtentBox box;
    // Fixed-size texts keep their size in pixels: the fit makes room for them at the scale it picks,
    // so that names along the drawing's edges show whole.
    std::vector<ondrava::PixelBox> fixedSize;
    if (generator_ != nullptr) {
        // A list without entities takes no part: its (0, 0) would pull a survey-coordinate
        // drawing into a speck.
        auto join = [&](const CGraphData& list) {
            double x0, y0, x1, y1;
            if (const int n = list.GetExtent(&x0, &y0, &x1, &y1); n > 0) box.Join(x0, y0, x1, y1, n);
            for (const auto& text : list.texts)
                if (const std::optional<ondrava::PixelBox> part = ondrava::FixedTextBox(*text))
                    fixedSize.push_back(*part);
        };
        const int set = generator_->DrawListSet();
        // Any set other than 2 measures the plan list, and 3 adds the detail list to the same box.
        if (set == 2) {
            join(generator_->DetailList());
        } else {
            join(generator_->PlanList());
            if (set == 3) join(generator_->DetailList());
        }
    }
    entityCount_ = box.count;
    UpdateCommandStates();
    // One world unit is added below and above, so a drawing lying wholly at y = 5 is fitted as 4
    // to 6 and still has a height.
    transform_.ZoomToFit(box.minX, box.minY - 1, box.maxX, box.maxY + 1, fixedSize);
    ShowNewScale();
}

void CModifyView::ZoomAt(double factor, int cx, int cy) {
    // The transform refuses a scale that is not finite or is below its smallest and stays
    // unchanged, so there is nothing to render again.
    if (!transform_.ZoomAt(factor, cx, cy)) return;
    ShowNewScale();
}

// ---- Notices and commands ----

void CModifyView::OnGraphNotify(int wParam, int lParam, int takenMode) {
    if (wParam != ondrava::kNoticeTakeDrawing) {
        emit graphNotice(ondrava::kNoticeState, lParam);
        return;
    }
    // A new drawing ends any interaction; a pan cut short is dropped, not applied later.
    drag_ = false;
    panX_ = panY_ = 0;
    SetMode(kModeNone);
    if (generator_ == nullptr) return;
    // The built state is consumed once: it goes back to idle, and the parent learns of it through
    // a second queued notice that takes the branch above.
    if (generator_->GraphState() == ondrava::kGraphBuilt) {
        generator_->SetGraphState(ondrava::kGraphIdle);
        PostToSelf(ondrava::kNoticeState, ondrava::kGraphIdle);
    }
    const int mode = takenMode;
    if (mode == ondrava::DM_BRIDGE_ITEM_UPDATE || mode == ondrava::DM_BRIDGE_ITEM_DELETE) {
        // An item edited in place: keep the zoom the user has.
        RenderBuffer();
        update();
    } else {
        ZoomExtents();
    }
}

void CModifyView::OnZoomExtents() {
    ZoomExtents();
}

void CModifyView::OnWindowZoom() {
    if (mode_ == kModeWindowZoom) {
        SetMode(kModeNone);
        update();
    } else {
        SetMode(kModeWindowZoom);
    }
    drag_ = false;
}

void CModifyView::OnPan() {
    SetMode(mode_ == kModePan ? kModeNone : kModePan);
    drag_ = false;
}

void CModifyView::OnZoomIn() {
    ZoomAt(1 / kZoomStep, transform_.W, transform_.H);
}

void CModifyView::OnZoomOut() {
    ZoomAt(kZoomStep, transform_.W, transform_.H);
}

void CModifyView::OnExportToCad() {
    CGraphCadDlg dialog(generator_, this);
    dialog.DoModal();
}

// Leaves drag_ alone, so callers that end or switch an interaction set it themselves. The cursor
// and the checked buttons follow the mode from here.
void CModifyView::SetMode(int mode) {
    mode_ = mode;
    if (mode == kModePan)
        setCursor(Qt::PointingHandCursor);
    else if (mode == kModeWindowZoom)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
    UpdateCommandStates();
}

void CModifyView::UpdateCommandStates() {
    // A click has already toggled the button; this brings it back in line with mode_. setChecked
    // does not emit triggered, so the slots are not entered again.
    toolBar_->Action(CModifyViewToolBar::kIdWindowZoom)->setChecked(mode_ == kModeWindowZoom);
    toolBar_->Action(CModifyViewToolBar::kIdPan)->setChecked(mode_ == kModePan);
    toolBar_->Action(CModifyViewToolBar::kIdExportToCad)->setEnabled(entityCount_ != 0);
}

// ---- Events ----

void CModifyView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = event->size().width(), h = event->size().height();
    const int toolBarHeight = toolBar_->sizeHint().height();
    toolBar_->setGeometry(0, 0, w, toolBarHeight);
    transform_.T = toolBarHeight;
    // Growth of up to 10 pixels keeps the full picture, whose margin covers it: with a basis of
    // 800, a width of 810 still reads columns 810 to 1619 of 2400, while 811 starts a new picture.
    // Shrinking keeps the larger one.
    if (w > basisW_ + 10 || h > basisH_ + 10) {
        basisW_ = w;
        basisH_ = h;
        // Nine times the view's pixels would be cleared and drawn before anything shows: the first
        // frame needs only its own, and the margin follows (paintEvent).
        picture_ = QImage(w, h, QImage::Format_RGB32);
        marginPending_ = true;
    } else if (marginPending_ && (w > picture_.width() || h > picture_.height())) {
        picture_ = QImage(w, h, QImage::Format_RGB32); // grown a little more before the margin came
    }
    transform_.W = w;
    transform_.H = h;
    // The fit reads T, W and H, so they are set first. Every resize thus returns to the full
    // extent, whatever zoom was in use.
    ZoomExtents(); // renders the picture
}

void CModifyView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = transform_.W, h = transform_.H;
    // A pan can bring in more than the picture holds; that part shows white.
    painter.fillRect(rect(), Qt::white);
    // In a full picture the view's part starts at (w, h), and a pan moves the source the opposite
    // way: at width 800 and panX_ 30, copying starts at column 770. While the margin is pending,
    // the origin brings the unpanned source to (0, 0).
    if (!picture_.isNull())
        painter.drawImage(QPoint(0, transform_.T), picture_,
                          QRect(w - panX_, h - panY_, w, h).translated(-pictureOrigin_));
    if (marginPending_ && !marginScheduled_) {
        // Once this frame is on the screen.
        marginScheduled_ = true;
        QTimer::singleShot(0, this, &CModifyView::BuildMargin);
    }
    // The read-out gets its text here, so a change of scale needs a repaint of the view to show in
    // the toolbar.
    const QString scale = ScaleText();
    QAction* scaleAction = toolBar_->Action(CModifyViewToolBar::kIdScaleText);
    if (scaleAction->text() != scale) scaleAction->setText(scale);
    if (mode_ == kModeWindowZoom && drag_) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(start_, end_).normalized());
    }
}

void CModifyView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    switch (event->button()) {
    case Qt::LeftButton:
        // A window zoom takes two left presses: the first sets a corner, moves stretch the frame,
        // and the second closes it. Releasing the button in between changes nothing.
        if (mode_ == kModeWindowZoom && drag_) {
            // Client y grows downwards and world y upwards, so the lower of the two pixels gives
            // the smaller y. Presses at y 80 and 200 take y0 from 200 and y1 from 80.
            const double x0 = transform_.ClientToWorldX(std::min(start_.x(), at.x()));
            const double x1 = transform_.ClientToWorldX(std::max(start_.x(), at.x()));
            const double y0 = transform_.ClientToWorldY(std::max(start_.y(), at.y()));
            const double y1 = transform_.ClientToWorldY(std::min(start_.y(), at.y()));
            ZoomToRect(x0, y0, x1, y1);
            SetMode(kModeNone);
            emit graphNotice(ondrava::kNoticeInteractionEnded, 0);
            drag_ = false;
        } else if (mode_ == kModeWindowZoom || mode_ == kModePan) {
            // The drag shifts the finished picture, so its margin has to exist before the first
            // move.
            if (mode_ == kModePan) BuildMargin();
            start_ = end_ = at;
            drag_ = true;
        }
        break;
    case Qt::MiddleButton:
        BuildMargin();
        SetMode(kModePan);
        start_ = end_ = at;
        drag_ = true;
        break;
    case Qt::RightButton:
        // Leaving a pan this way keeps the distance already dragged instead of undoing it.
        if (mode_ == kModeWindowZoom || mode_ == kModePan) {
            if (panX_ != 0 || panY_ != 0) EndPan();
            drag_ = false;
            SetMode(kModeNone);
            update();
        }
        emit graphNotice(ondrava::kNoticeInteractionEnded, 0);
        break;
    default:
        QWidget::mousePressEvent(event);
        break;
    }
}

// Moves the dragged distance into the transform and clears it in the same step, or it would count
// twice. With s = 0.5, a drag of 30 pixels to the right lowers ox by 15.
void CModifyView::EndPan() {
    transform_.Pan(panX_, panY_);
    panX_ = panY_ = 0;
    drag_ = false;
    RenderBuffer();
    update();
}

void CModifyView::mouseReleaseEvent(QMouseEvent* event) {
    // Pan mode stays on after a left drag for the next one, whereas releasing the middle button
    // ends it, even if it was chosen from the toolbar.
    if (event->button() == Qt::LeftButton && mode_ == kModePan && drag_) {
        EndPan();
    } else if (event->button() == Qt::MiddleButton) {
        if (drag_) EndPan();
        SetMode(kModeNone);
    } else {
        QWidget::mouseReleaseEvent(event);
    }
}

void CModifyView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (drag_ && mode_ == kModeWindowZoom) {
        end_ = at;
        update();
    } else if (drag_ && mode_ == kModePan) {
        panX_ = at.x() - start_.x();
        panY_ = at.y() - start_.y();
        update();
    }
    int mode = 0, exaggeration = 0;
    if (generator_ != nullptr) {
        mode = generator_->DetailMode();
        exaggeration = generator_->DetailExaggeration();
    }
    // In profile mode a positive exaggeration divides the north value, so 250 at exaggeration 10
    // reads as 25; the zeros used without a generator leave it undivided.
    const double north = transform_.ReadoutNorth(at.y(), mode, exaggeration);
    const double east = transform_.ReadoutEast(at.x());
    emit readout(QString::fromStdString(ondrava::ReadoutNorthText(north)),
                 QString::fromStdString(ondrava::ReadoutEastText(east)));
}

void CModifyView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) { // a sideways scroll zooms neither way
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    // The world point under the cursor stays in place, to within about a pixel, because the
    // transform rounds to whole pixels.
    ZoomAt(delta < 0 ? kZoomStep : 1 / kZoomStep, at.x(), at.y());
    event->accept();
}
