#pragma once
// What the C library does with memory the program frees.

#include <cstddef>

namespace ondrava {

// Blocks up to this size come from the heap rather than from a mapping of their own, so that freeing
// one leaves it to the next block of its size. 32 MB is the largest the C library accepts.
inline constexpr std::size_t kLargestHeapBlock = std::size_t(32) << 20;

// Free memory at the top of the heap is handed back to the system only past this much.
inline constexpr std::size_t kFreedMemoryKept = std::size_t(256) << 20;

// Keeps the memory the program frees for its next use instead of handing it back to the system at
// once. A drawing, a plan or a list rebuilt at ten times the size otherwise takes all its memory as
// new pages each time, and first touching a page costs more on a virtual machine than filling it.
// The price is memory the process keeps: up to kFreedMemoryKept of free heap top (beyond it the top
// is handed back whole), and freed blocks of up to kLargestHeapBlock stay in the heap for reuse.
// Larger blocks still get mappings of their own and are handed back when freed. Small freed blocks
// are joined with their free neighbours at once rather than in one late pass. Call it first thing in
// main, before any thread starts; returns false where the allocator takes no such settings (a
// sanitizer's own allocator), which changes nothing else.
bool KeepFreedMemoryInProcess() noexcept;

} // namespace ondrava
