#pragma once
// Reports of a worker thread for a window: each report becomes a queued call on the thread of a
// receiver object (the window, or an object that dies with it), in the order sent. Once the receiver
// is gone, or its gate closed, nothing more is delivered, and calls still queued are dropped.

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace ondrava {

// The way from workers to one receiver. Workers post; the receiver's thread closes it when the
// window closes, even if the object lives on (a dialog object kept after its window closed must not
// see late results).
class QueuedCallGate : public std::enable_shared_from_this<QueuedCallGate> {
public:
    // A gate to `receiver`, closed by the receiver's destruction; null for a null receiver. Called on
    // the receiver's thread.
    static std::shared_ptr<QueuedCallGate> Open(QObject* receiver);

    // Queues `call` on the receiver's thread. False (the call dropped) once the gate is closed. A
    // queued call runs only while the gate is still open when its turn comes.
    bool Post(std::function<void()> call);

    // From now on nothing is delivered, queued calls included.
    void Close();
    bool IsOpen() const;

private:
    class Drainer;
    explicit QueuedCallGate(QObject* receiver) : receiver_(receiver) {}
    void RunQueued();

    mutable std::mutex mutex_;
    QObject* receiver_;
    QObject* drainer_ = nullptr;               // a child of the receiver, woken by a posted event
    std::deque<std::function<void()>> queued_; // the calls themselves stay under our own lock
};

using StatusHandler = std::function<void(int code, std::int64_t value)>;
using StatusSink = std::function<void(int code, std::int64_t value)>;

// An empty sink (no reports at all) for a null receiver or handler.
StatusSink QueuedStatusSink(QObject* receiver, StatusHandler onStatus);
// The same over an open gate, which the caller may close early.
StatusSink QueuedStatusSink(std::shared_ptr<QueuedCallGate> gate, StatusHandler onStatus);

} // namespace ondrava
