#include "platform/ui/queued_status_sink.h"

#include <QCoreApplication>
#include <QEvent>

namespace ondrava {

// The calls wait in the gate's own queue under a std::mutex, and only a bare wake-up event crosses
// Qt's event queue. So the hand-over from worker to receiver is ordered by a lock every thread
// checker sees, not only by Qt's internal one.
class QueuedCallGate::Drainer : public QObject {
public:
    Drainer(QObject* receiver, std::weak_ptr<QueuedCallGate> gate)
        : QObject(receiver), gate_(std::move(gate)) {}

    static QEvent::Type WakeType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

protected:
    // Only wake-ups are sent to this object, so the event itself is not looked at here: it was made
    // on the worker's thread, and Qt's own queue lock is what orders it.
    bool event(QEvent* event) override {
        if (auto gate = gate_.lock()) gate->RunQueued();
        return QObject::event(event);
    }

private:
    std::weak_ptr<QueuedCallGate> gate_;
};

// The receiver's destruction (or Close) and a call being queued exclude each other, so a call is
// either queued on a living receiver (and dropped with it if it dies first) or not queued at all.
std::shared_ptr<QueuedCallGate> QueuedCallGate::Open(QObject* receiver) {
    if (receiver == nullptr) return nullptr;
    std::shared_ptr<QueuedCallGate> gate(new QueuedCallGate(receiver));
    gate->drainer_ = new Drainer(receiver, gate);
    Drainer::WakeType();
    QObject::connect(receiver, &QObject::destroyed, [weak = std::weak_ptr<QueuedCallGate>(gate)] {
        if (auto alive = weak.lock()) alive->Close();
    });
    return gate;
}

bool QueuedCallGate::Post(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    if (receiver_ == nullptr) return false;
    queued_.push_back(std::move(call));
    // One wake-up per call, each running the oldest: calls keep their order, also when one of them
    // runs a nested event loop (a message box) that delivers the next.
    QCoreApplication::postEvent(drainer_, new QEvent(Drainer::WakeType()));
    return true;
}

void QueuedCallGate::RunQueued() {
    std::function<void()> call;
    {
        std::lock_guard lock(mutex_);
        if (receiver_ == nullptr || queued_.empty()) return;
        call = std::move(queued_.front());
        queued_.pop_front();
    }
    call();
}

void QueuedCallGate::Close() {
    std::deque<std::function<void()>> dropped; // destroyed outside the lock
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
    dropped.swap(queued_);
}

bool QueuedCallGate::IsOpen() const {
    std::lock_guard lock(mutex_);
    return receiver_ != nullptr;
}

StatusSink QueuedStatusSink(std::shared_ptr<QueuedCallGate> gate, StatusHandler onStatus) {
    if (!gate || !onStatus) return {};
    return [gate = std::move(gate), onStatus = std::move(onStatus)](int code, std::int64_t value) {
        gate->Post([onStatus, code, value] { onStatus(code, value); });
    };
}

StatusSink QueuedStatusSink(QObject* receiver, StatusHandler onStatus) {
    if (!onStatus) return {};
    return QueuedStatusSink(QueuedCallGate::Open(receiver), std::move(onStatus));
}

} // namespace ondrava
