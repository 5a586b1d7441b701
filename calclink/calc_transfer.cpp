/*
 * Runs a transfer on its own thread: Start resets the end and the cancel flag and launches the
 * worker, which closes through Finish.
 */
#include "calclink/calc_transfer.h"

#include <system_error>
#include <utility>

namespace ondrava {

CalcTransfer::CalcTransfer(CalcProgressSink progress) : progress_(std::move(progress)) {}

CalcTransfer::~CalcTransfer() {
    Cancel();
    Join();
}

void CalcTransfer::Join() {
    if (thread_.joinable()) thread_.join();
}

bool CalcTransfer::Start(void (*worker)(CalcTransfer*)) {
    end_ = {};
    cancel_.store(false);
    try {
        // Join must come first: assigning to a thread that is still joinable terminates the
        // program.
        thread_ = std::thread(worker, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CalcTransfer::Finish(CalcTransferEnd end) {
    // The data goes with the worker; the window reads only the end.
    CalcBytes().swap(bytes_);
    // Stored before the report, so whoever the report wakes finds the end in place.
    end_ = std::move(end);
    if (progress_) progress_(end_.code, end_.value);
}

} // namespace ondrava
