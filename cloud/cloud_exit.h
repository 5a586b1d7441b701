#pragma once
// The cloud account's part of the program's exit.

#include <chrono>

namespace ondrava {

// How long the logout at exit may wait for the server, for the connection and for each read and write.
inline constexpr std::chrono::milliseconds kExitLogoutTimeout{3000};

// First at exit: refuses new cloud calls, ends the requests not yet sent unanswered, breaks off the
// one in flight and joins every call's thread. Then, while a login token is held, closes the
// server's session of it with a logout on a client of its own (the shared one answers no more),
// within kExitLogoutTimeout for each step; whatever happens to that logout is ignored. Without a
// token nothing is sent.
void EndCloudAtExit();

} // namespace ondrava
