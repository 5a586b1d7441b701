#include "app/update/ui/queued_status_sink.h"

#include <QMetaObject>
#include <memory>
#include <mutex>

namespace ondrava {
namespace {

// The receiver as long as it lives. Its destruction and a report being queued exclude each other,
// so a report is either queued on a living receiver (and dropped with it if it dies first) or not
// queued at all.
struct ReceiverGate {
    std::mutex mutex;
    QObject* receiver;
};

} // namespace

UpdateStatusSink QueuedStatusSink(QObject* receiver, UpdateStatusHandler onStatus) {
    if (receiver == nullptr || !onStatus) return {};
    auto gate = std::make_shared<ReceiverGate>();
    gate->receiver = receiver;
    QObject::connect(receiver, &QObject::destroyed, [gate] {
        std::lock_guard lock(gate->mutex);
        gate->receiver = nullptr;
    });
    return [gate, onStatus = std::move(onStatus)](int code, std::int64_t value) {
        std::lock_guard lock(gate->mutex);
        if (gate->receiver == nullptr) return;
        QMetaObject::invokeMethod(
            gate->receiver, [onStatus, code, value] { onStatus(code, value); }, Qt::QueuedConnection);
    };
}

} // namespace ondrava
