#pragma once
// Counts every operator new of the benchmark program (linking allocation_counter.cpp replaces the
// global allocation functions), so that timed loops can show that they make no allocation.

namespace ondrava::bench {

// operator new calls so far.
long AllocationCount();

} // namespace ondrava::bench
