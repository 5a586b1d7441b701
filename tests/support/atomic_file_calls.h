#pragma once
// For tests of writes that must fail cleanly: replacement file calls installed for one scope, and a
// count of what a folder holds afterwards (no temporary file may stay behind).

#include "platform/atomic_file.h"

#include <filesystem>
#include <utility>

namespace ondrava::test {

// Installs replacement calls for one test and puts the real ones back.
class ScopedAtomicFileCalls {
public:
    explicit ScopedAtomicFileCalls(AtomicFileCalls calls)
        : previous_(InstallAtomicFileCalls(std::move(calls))) {}
    ~ScopedAtomicFileCalls() { InstallAtomicFileCalls(std::move(previous_)); }
    ScopedAtomicFileCalls(const ScopedAtomicFileCalls&) = delete;
    ScopedAtomicFileCalls& operator=(const ScopedAtomicFileCalls&) = delete;

private:
    AtomicFileCalls previous_;
};

inline int EntriesIn(const std::filesystem::path& folder) {
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    return entries;
}

} // namespace ondrava::test
