/*
 * Shrinks a buffer to the 2 MB boundaries inside it and advises huge pages for that part.
 */
#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace ondrava {

void PreferHugePages(void* data, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    if (data == nullptr || bytes < 2 * kHugePage) return;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    // The start rounds up and the end down, so neighbouring memory is left out: 3 MB to 9 MB
    // becomes 4 MB to 8 MB.
    const std::uintptr_t first = (at + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (at + bytes) & ~(kHugePage - 1);
    // Only advice: a refusal leaves the usual pages.
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace ondrava
