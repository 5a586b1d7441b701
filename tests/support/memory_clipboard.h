#pragma once
// Installs a clipboard in memory for the life of a test, empty at first, and puts the previous one
// back; tests that link the Qt controls (ondrava_platform_ui) use it.

#include "platform/ui/clipboard.h"

#include <utility>

namespace ondrava::test {

class ScopedMemoryClipboard {
public:
    ScopedMemoryClipboard() : previous_(InstallClipboardHandler(MemoryClipboard())) {}
    ~ScopedMemoryClipboard() { InstallClipboardHandler(std::move(previous_)); }
    ScopedMemoryClipboard(const ScopedMemoryClipboard&) = delete;
    ScopedMemoryClipboard& operator=(const ScopedMemoryClipboard&) = delete;

private:
    ClipboardHandler previous_;
};

} // namespace ondrava::test
