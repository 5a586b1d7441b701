#include "model/exchange_sort_order.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ondrava {
namespace {

// Counts of marked slots, with prefix sums in O(log n).
class MarkedSlots {
public:
    explicit MarkedSlots(int size) : tree_(static_cast<std::size_t>(size) + 1, 0) {}
    void Mark(int slot) {
        for (auto i = static_cast<std::size_t>(slot) + 1; i < tree_.size(); i += i & (~i + 1))
            ++tree_[i];
    }
    // Marked slots below `end`.
    int Below(int end) const {
        int sum = 0;
        for (auto i = static_cast<std::size_t>(end); i > 0; i -= i & (~i + 1))
            sum += tree_[i];
        return sum;
    }
    // The `rank`-th (from 0) unmarked slot.
    int NthUnmarked(int rank) const {
        std::size_t at = 0;
        std::size_t step = 1;
        while (step * 2 < tree_.size())
            step *= 2;
        int left = rank;
        for (; step > 0; step /= 2) {
            const std::size_t next = at + step;
            if (next < tree_.size()) {
                const int unmarkedHere = static_cast<int>(step) - tree_[next];
                if (unmarkedHere <= left) {
                    at = next;
                    left -= unmarkedHere;
                }
            }
        }
        return static_cast<int>(at);
    }

private:
    std::vector<int> tree_;
};

template <class Key>
std::vector<int> PlainExchangeSort(const std::vector<Key>& keys) {
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    const auto count = order.size();
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = i + 1; j < count; ++j)
            if (keys[order[j]] < keys[order[i]]) std::swap(order[i], order[j]);
    return order;
}

// Places one tie group. `members` are its source indices in source order; `smaller` marks the
// source slots of all smaller keys. While smaller keys are taken out, the members ahead of the first
// smaller key left form a run whose front moves to the back of the run each time. The run is kept
// as a cycle with a moving front: new members enter just before the front. The entry places depend
// only on the counts, so the cycle is rebuilt afterwards from them, last entry first.
void PlaceTieGroup(const std::vector<int>& members, const MarkedSlots& smaller, int total, std::vector<int>& out) {
    const int size = static_cast<int>(members.size());
    std::vector<int> entry(members.size());
    int front = 0;
    for (int r = 0; r < size; ++r) {
        if (r > 0) {
            const int passed = smaller.Below(members[r]) - smaller.Below(members[r - 1] + 1);
            front = (front + passed) % r;
        }
        entry[r] = front;
        if (r > 0) ++front;
    }
    const int after = smaller.Below(total) - smaller.Below(members[size - 1] + 1);
    front = (front + after) % size;

    std::vector<int> cycle(members.size());
    MarkedSlots taken(size);
    for (int r = size - 1; r >= 0; --r) {
        const int slot = taken.NthUnmarked(entry[r]);
        cycle[slot] = members[r];
        taken.Mark(slot);
    }
    for (int k = 0; k < size; ++k)
        out.push_back(cycle[(front + k) % size]);
}

template <class Key>
std::vector<int> Order(const std::vector<Key>& keys) {
    const int count = static_cast<int>(keys.size());
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    if (std::is_sorted(keys.begin(), keys.end())) return order;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });

    std::vector<int> placed;
    placed.reserve(keys.size());
    MarkedSlots smaller(count);
    std::vector<int> members;
    for (int first = 0; first < count;) {
        int end = first + 1;
        while (end < count && !(keys[order[first]] < keys[order[end]]))
            ++end;
        if (end - first == 1) {
            placed.push_back(order[first]); // a key without ties has one place
        } else {
            members.assign(order.begin() + first, order.begin() + end);
            PlaceTieGroup(members, smaller, count, placed);
        }
        for (int k = first; k < end; ++k)
            smaller.Mark(order[k]);
        first = end;
    }
    return placed;
}

} // namespace

std::vector<int> ExchangeSortOrder(const std::vector<double>& keys) {
    if (std::any_of(keys.begin(), keys.end(), [](double key) { return std::isnan(key); }))
        return PlainExchangeSort(keys);
    return Order(keys);
}

std::vector<int> ExchangeSortOrder(const std::vector<int>& keys) {
    return Order(keys);
}

} // namespace ondrava
