/*
 * Keeps the registered thread's id in an atomic, so one thread may ask while another registers.
 */
#include "platform/ui_thread.h"

#include <atomic>

namespace ondrava {
namespace {

std::atomic<std::thread::id> uiThread;

} // namespace

void SetUiThread(std::thread::id id) {
    uiThread.store(id);
}

bool IsUiThread() {
    const std::thread::id id = uiThread.load();
    return id != std::thread::id() && id == std::this_thread::get_id();
}

} // namespace ondrava
