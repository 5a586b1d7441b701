/*
 * Installs an empty process-wide handler for SIGPIPE.
 */
#include "platform/broken_pipe.h"

#include <csignal>

namespace ondrava {
namespace {

void IgnoreBrokenPipe(int) {}

} // namespace

void KeepBrokenPipesFromEndingTheProgram() {
    struct sigaction action{};
    action.sa_handler = IgnoreBrokenPipe;
    sigemptyset(&action.sa_mask);
    // Restartable calls that the signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

} // namespace ondrava
