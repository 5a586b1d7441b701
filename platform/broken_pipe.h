#pragma once
// Writes to a connection the peer (or a cancel) has shut.

namespace ondrava {

// After this, a write to a shut connection fails with EPIPE instead of ending the program with
// SIGPIPE (OpenSSL writes its closing alert with plain write(), cpp-httplib writes without
// MSG_NOSIGNAL). The signal gets an empty handler rather than being ignored: an ignored signal stays
// ignored in every program this one starts (the desktop's opener, a spreadsheet, the updater), where
// shell pipelines then report "Broken pipe" instead of ending quietly; a handled one is reset at exec.
// Safe to call more than once and from any thread.
void KeepBrokenPipesFromEndingTheProgram();

} // namespace ondrava
