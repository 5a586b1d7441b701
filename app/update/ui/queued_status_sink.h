#pragma once
// Download reports for a window: each report of the download thread becomes a queued call on the
// thread of a receiver object (the window, or an object that dies with it), in the order sent.
// Once the receiver is gone nothing more is delivered, and reports still queued go with it.

#include "app/update/download_request.h"

#include <QObject>

namespace ondrava {

using UpdateStatusHandler = std::function<void(int code, std::int64_t value)>;

// An empty sink (no reports at all) for a null receiver.
UpdateStatusSink QueuedStatusSink(QObject* receiver, UpdateStatusHandler onStatus);

} // namespace ondrava
