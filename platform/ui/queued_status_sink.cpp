#include "platform/ui/queued_status_sink.h"

#include <QMetaObject>

namespace ondrava {

// The receiver's destruction (or Close) and a call being queued exclude each other, so a call is
// either queued on a living receiver (and dropped with it if it dies first) or not queued at all.
std::shared_ptr<QueuedCallGate> QueuedCallGate::Open(QObject* receiver) {
    if (receiver == nullptr) return nullptr;
    std::shared_ptr<QueuedCallGate> gate(new QueuedCallGate(receiver));
    QObject::connect(receiver, &QObject::destroyed, [weak = std::weak_ptr<QueuedCallGate>(gate)] {
        if (auto alive = weak.lock()) alive->Close();
    });
    return gate;
}

bool QueuedCallGate::Post(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    if (receiver_ == nullptr) return false;
    QMetaObject::invokeMethod(
        receiver_,
        [self = shared_from_this(), call = std::move(call)] {
            if (self->IsOpen()) call();
        },
        Qt::QueuedConnection);
    return true;
}

void QueuedCallGate::Close() {
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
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
