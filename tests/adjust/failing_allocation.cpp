#include "tests/adjust/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Allocations still to let through; below 0 nothing is planned.
std::atomic<long> successesLeft{-1};
std::atomic<bool> fired{false};

void* Allocate(std::size_t size) {
    if (successesLeft.load(std::memory_order_relaxed) >= 0 && successesLeft.fetch_sub(1) == 0) {
        fired = true;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

namespace ondrava::test {

FailingAllocation::FailingAllocation(long successes) {
    fired = false;
    successesLeft = successes;
}

FailingAllocation::~FailingAllocation() {
    successesLeft = -1;
}

bool FailingAllocation::Fired() const {
    return fired;
}

} // namespace ondrava::test

// Every plain form is replaced, so that memory from any of them is released by the matching one
// here (the sanitizer runtime brings forms of its own).
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
