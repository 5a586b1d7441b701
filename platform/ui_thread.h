#pragma once
// Which thread is the user-interface thread. The program registers it at start-up; an engine asks
// before it raises a message box, since only that thread may show one. While none is registered no
// thread counts as the user-interface thread.

#include <thread>

namespace ondrava {

// Registers `id` as the user-interface thread; the default id registers none.
void SetUiThread(std::thread::id id = std::this_thread::get_id());

// Whether the calling thread is the registered user-interface thread.
bool IsUiThread();

} // namespace ondrava
