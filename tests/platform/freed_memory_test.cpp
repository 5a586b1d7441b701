#include "platform/freed_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <vector>

namespace {

void* volatile sink = nullptr;

// A block touched throughout, as a rebuilt list is.
void* TouchedBlock(std::size_t bytes) {
    void* block = std::malloc(bytes);
    if (block != nullptr) std::memset(block, 0x5A, bytes);
    sink = block;
    return block;
}

// A block below the ceiling comes from the heap, stays there when freed and serves the next block of
// its size; a larger one still gets a mapping of its own and is handed back when freed.
TEST(FreedMemory, RebuiltBlocksReuseTheHeapAndOnlyVeryLargeOnesAreHandedBack) {
    if (!ondrava::KeepFreedMemoryInProcess()) GTEST_SKIP() << "the allocator takes no such settings";

    const std::size_t rebuilt = ondrava::kLargestHeapBlock - (std::size_t(1) << 20);
    const struct mallinfo2 before = mallinfo2();
    void* first = TouchedBlock(rebuilt);
    ASSERT_NE(first, nullptr);
    const struct mallinfo2 holding = mallinfo2();
    EXPECT_EQ(holding.hblkhd, before.hblkhd) << "the block was mapped on its own";
    std::free(first);
    const struct mallinfo2 freed = mallinfo2();
    EXPECT_EQ(freed.arena, holding.arena) << "the freed block was handed back";
    void* second = TouchedBlock(rebuilt);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mallinfo2().arena, freed.arena) << "the second block took new memory";
    std::free(second);

    const std::size_t huge = 2 * ondrava::kLargestHeapBlock;
    void* mapped = TouchedBlock(huge);
    ASSERT_NE(mapped, nullptr);
    EXPECT_GE(mallinfo2().hblkhd, before.hblkhd + huge);
    std::free(mapped);
    EXPECT_EQ(mallinfo2().hblkhd, before.hblkhd);

    // Small blocks, more of each size than the thread's own cache keeps, wait in no fast list.
    std::vector<void*> small;
    for (int i = 0; i < 200; ++i) small.push_back(TouchedBlock(16 + 16 * (i % 4)));
    for (void* block : small) std::free(block);
    EXPECT_EQ(mallinfo2().smblks, 0u);
}

} // namespace
