#pragma once
// Process ids for tests of what belongs to a process that runs or one that has ended.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace ondrava::test {

// The id of a process that has ended: a child that exited at once and was reaped.
inline pid_t EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    if (child < 0) std::abort();
    ::waitpid(child, nullptr, 0);
    return child;
}

// A child process that waits until the object goes, then is ended and reaped.
class RunningChild {
public:
    RunningChild() : id_(::fork()) {
        if (id_ == 0) {
            for (;;)
                ::pause();
        }
        if (id_ < 0) std::abort();
    }
    ~RunningChild() {
        ::kill(id_, SIGKILL);
        ::waitpid(id_, nullptr, 0);
    }
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    pid_t Id() const { return id_; }

private:
    pid_t id_;
};

// Runs `work` in a child process and waits for it; the child's exit status.
template <typename Work> int RunInChild(Work work) {
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    if (child < 0) std::abort();
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

} // namespace ondrava::test
