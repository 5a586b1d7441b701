#pragma once
// The cloud account's part of the program's exit.

#include <chrono>

namespace ondrava {

// How long the logout at exit may take in all: the name lookup, the connection and the answer.
inline constexpr std::chrono::milliseconds kExitLogoutDeadline{3000};

// First at exit: refuses new cloud calls, ends the requests not yet sent unanswered, breaks off the
// one in flight and joins every call's thread. Then, while a login token is held, closes the
// server's session of it with a logout on a client of its own (the shared one answers no more),
// within kExitLogoutDeadline; whatever happens to that logout is ignored. Without a
// token nothing is sent.
void EndCloudAtExit();

} // namespace ondrava
