#include "platform/freed_memory.h"

#include <malloc.h>

namespace ondrava {

bool KeepFreedMemoryInProcess() noexcept {
#if defined(__GLIBC__)
    // Either setting also stops the C library from moving its mapping threshold by itself.
    const bool heap = ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock)) == 1;
    const bool top = ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kFreedMemoryKept)) == 1;
    return heap && top;
#else
    return false;
#endif
}

} // namespace ondrava
