#pragma once
// The reports a calculator transfer worker sends to its window (the window message
// WM_CALC_PROGRESS: wParam a code, lParam a value) and the flag the window sets to cancel it. The
// packet-link transfers and the drive copy share these, so that one dialog reads them all.
//
// A worker reports on its own thread through a CalcProgressSink; the window side wraps it with
// platform/ui/queued_status_sink.h. The user-interface thread touches nothing of a running transfer
// but the cancel flag.

#include <atomic>
#include <cstdint>
#include <functional>

namespace ondrava {

// WM_USER + 0x78.
inline constexpr unsigned WM_CALC_PROGRESS = 0x0400 + 0x78;

// Codes (wParam) of WM_CALC_PROGRESS and their values (lParam).
inline constexpr int kCalcProgress = 2;  // percent done, 1 to 100
inline constexpr int kCalcCancelled = 3; // 0 cancelled by the user; -1 a drive copy that failed
inline constexpr int kCalcFinished = 4;  // 1 the file went over; 0 the file was empty
inline constexpr int kCalcFailed = 5;    // 0; the transfer's result holds the message

using CalcProgressSink = std::function<void(int code, std::int64_t value)>;

// Set by the window to stop a running transfer; the worker looks at it once per block.
using CalcCancelFlag = std::atomic<bool>;

} // namespace ondrava
