#pragma once
// Allocation failure on demand. The test programs that link failing_allocation.cpp get a global
// operator new that, while a FailingAllocation is alive, lets `successes` allocations through and
// throws std::bad_alloc for the next one, once. Running a call for successes = 0, 1, 2, ... until
// nothing fails puts each of its allocations to the test in turn.

namespace ondrava::test {

class FailingAllocation {
public:
    explicit FailingAllocation(long successes);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // The planned failure happened.
    bool Fired() const;
};

} // namespace ondrava::test
