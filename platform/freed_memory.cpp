#include "platform/freed_memory.h"

#include <malloc.h>

namespace ondrava {

bool KeepFreedMemoryInProcess() noexcept {
#if defined(__GLIBC__)
    // Either setting also stops the C library from moving its mapping threshold by itself.
    const bool heap = ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock)) == 1;
    const bool top = ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kFreedMemoryKept)) == 1;
    // Small blocks freed join their free neighbours at once. Otherwise they wait in fast lists until
    // a larger block is freed, and then one pass joins them all: for a drawing of a million entities
    // that pass wanders through its whole memory and took half the time of the rebuild.
    const bool joined = ::mallopt(M_MXFAST, 0) == 1;
    return heap && top && joined;
#else
    return false;
#endif
}

} // namespace ondrava
