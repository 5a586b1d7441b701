/*
 * Shows the keyboard's lock state in three status bar labels. The constructor makes the labels,
 * hooks a filter on the whole application and reads once; after that, key and activation events
 * lead to Refresh through a zero timer, and refreshQueued_ folds a burst of them into one reading.
 * The filter only watches: the events go on to their receivers.
 */
#include "app/lock_indicators.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace ondrava {

std::unique_ptr<ILockStateSource> MakeDesktopLockSource() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
    return MakeX11LockSource(nullptr);
}

CLockIndicators::CLockIndicators(QStatusBar* bar, std::unique_ptr<ILockStateSource> source)
    : QObject(bar), source_(std::move(source)) {
    auto pane = [bar](const char* name, const char* widest) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignCenter);
        // As wide as its text, whether it shows or not, so that the panes do not jump.
        label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(QString::fromLatin1(widest)) + 8);
        bar->addPermanentWidget(label);
        return label;
    };
    caps_ = pane("indicatorCaps", "CAP");
    num_ = pane("indicatorNum", "NUM");
    scroll_ = pane("indicatorScrl", "SCRL");
    qApp->installEventFilter(this);
    Refresh();
}

CLockIndicators::~CLockIndicators() {
    qApp->removeEventFilter(this);
}

void CLockIndicators::Refresh() {
    // No source and a reading without a result both end as nullopt, and the `state &&` tests below
    // then empty the three panes.
    const std::optional<LockKeyState> state = source_ ? source_->Read() : std::nullopt;
    auto show = [](QLabel* label, bool on, const char* text) {
        const QString shown = on ? QString::fromLatin1(text) : QString();
        if (label->text() != shown) label->setText(shown);
    };
    show(caps_, state && state->caps, "CAP");
    show(num_, state && state->num, "NUM");
    show(scroll_, state && state->scroll, "SCRL");
}

bool CLockIndicators::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ApplicationActivate:
    case QEvent::WindowActivate:
        // A key event passes through several widgets: one reading after them is enough.
        if (!refreshQueued_) {
            refreshQueued_ = true;
            // With `this` as its context, the call is dropped if the indicators are destroyed
            // before it fires.
            QTimer::singleShot(0, this, [this] {
                // Cleared before the reading, so that an event arriving from here on queues a
                // fresh one.
                refreshQueued_ = false;
                Refresh();
            });
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ondrava
