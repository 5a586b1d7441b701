#include "model/exchange_sort_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <utility>

namespace ondrava {
namespace {

// Counts of marks on slots (a slot may be marked more than once), with prefix sums in O(log n).
class MarkedSlots {
public:
    explicit MarkedSlots(int size) { Reset(size); }
    // Unmarks everything, for `size` slots.
    void Reset(int size) {
        tree_.assign(static_cast<std::size_t>(size) + 1, 0);
        topStep_ = 1;
        while (topStep_ * 2 < tree_.size())
            topStep_ *= 2;
    }
    void Mark(int slot) {
        for (auto i = static_cast<std::size_t>(slot) + 1; i < tree_.size(); i += i & (~i + 1))
            ++tree_[i];
    }
    // Marks on slots below `end`.
    int Below(int end) const {
        int sum = 0;
        for (auto i = static_cast<std::size_t>(end); i > 0; i -= i & (~i + 1))
            sum += tree_[i];
        return sum;
    }
    // The `rank`-th (from 0) unmarked slot, when no slot is marked twice.
    int NthUnmarked(int rank) const {
        std::size_t at = 0;
        int left = rank;
        for (std::size_t step = topStep_; step > 0; step /= 2) {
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
    std::size_t topStep_ = 1;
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

// A key as an unsigned number that orders as the key does, equal keys (0.0 and -0.0 too) alike.
std::uint64_t OrderBits(double key) {
    const auto bits = std::bit_cast<std::uint64_t>(key == 0 ? 0.0 : key);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

std::uint64_t OrderBits(int key) {
    return static_cast<std::uint32_t>(key) ^ 0x80000000u;
}

struct KeyedIndex {
    std::uint64_t bits;
    int index;
};

// A stable sort by key, a byte at a time from the lowest; bytes that all keys share are skipped.
template <class Key> std::vector<KeyedIndex> SortedByKey(const std::vector<Key>& keys) {
    const std::size_t count = keys.size();
    std::vector<KeyedIndex> items(count);
    std::array<std::array<std::size_t, 256>, 8> counts{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t bits = OrderBits(keys[i]);
        items[i] = {bits, static_cast<int>(i)};
        for (int b = 0; b < 8; ++b)
            ++counts[b][(bits >> (8 * b)) & 0xFF];
    }
    std::vector<KeyedIndex> other(count);
    for (int b = 0; b < 8 && count > 0; ++b) {
        std::array<std::size_t, 256>& at = counts[b];
        if (at[(items[0].bits >> (8 * b)) & 0xFF] == count) continue;
        std::size_t sum = 0;
        for (std::size_t& n : at)
            sum += std::exchange(n, sum);
        for (const KeyedIndex& item : items)
            other[at[(item.bits >> (8 * b)) & 0xFF]++] = item;
        items.swap(other);
    }
    return items;
}

// Places one tie group. `members` are its source indices in source order, `smallerAhead` holds for
// each member how many smaller keys stand before it, and `smallerCount` is the number of smaller keys.
// While smaller keys are taken out, the members ahead of the first smaller key left form a run whose
// front moves to the back of the run each time. The run is kept as a cycle with a moving front: new
// members enter just before the front. The entry places depend only on the counts, so the cycle is
// built afterwards from them: a large one last entry first, each taking the free place its entry
// names. `entry`, `cycle` and `taken` are scratch space kept from group to group.
class TieGroupPlacer {
public:
    void Place(std::span<const int> members, const std::vector<int>& smallerAhead, int smallerCount,
               std::vector<int>& out) {
        const int size = static_cast<int>(members.size());
        entry_.resize(members.size());
        int front = 0;
        int below = smallerAhead[members[0]];
        entry_[0] = 0;
        for (int r = 1; r < size; ++r) {
            const int belowHere = smallerAhead[members[r]];
            front = (front + belowHere - below) % r;
            below = belowHere;
            entry_[r] = front;
            ++front;
        }
        front = (front + smallerCount - below) % size;

        if (size <= kInsertedDirectly) {
            // A small cycle is built as it grows.
            cycle_.clear();
            for (int r = 0; r < size; ++r)
                cycle_.insert(cycle_.begin() + entry_[r], members[r]);
        } else {
            cycle_.resize(members.size());
            taken_.Reset(size);
            for (int r = size - 1; r >= 0; --r) {
                const int slot = taken_.NthUnmarked(entry_[r]);
                cycle_[slot] = members[r];
                taken_.Mark(slot);
            }
        }
        out.insert(out.end(), cycle_.begin() + front, cycle_.end());
        out.insert(out.end(), cycle_.begin(), cycle_.begin() + front);
    }

private:
    static constexpr int kInsertedDirectly = 32;
    std::vector<int> entry_;
    std::vector<int> cycle_;
    MarkedSlots taken_{0};
};

template <class Key>
std::vector<int> Order(const std::vector<Key>& keys) {
    const int count = static_cast<int>(keys.size());
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    if (std::is_sorted(keys.begin(), keys.end())) return order;
    const std::vector<KeyedIndex> byKey = SortedByKey(keys);
    // The groups of equal keys, numbered in key order: where each starts, and each key's group.
    std::vector<int> groupStart;
    std::vector<int> groupOf(keys.size());
    for (int k = 0; k < count; ++k) {
        order[k] = byKey[k].index;
        if (k == 0 || byKey[k].bits != byKey[k - 1].bits) groupStart.push_back(k);
        groupOf[order[k]] = static_cast<int>(groupStart.size()) - 1;
    }
    const int groups = static_cast<int>(groupStart.size());
    if (groups == count) return order; // no ties
    groupStart.push_back(count);
    const auto tied = [&](int group) { return groupStart[group + 1] - groupStart[group] > 1; };

    // For each key of a tie group, the smaller keys before it, in one pass over the source order
    // that counts the keys seen so far by group.
    std::vector<int> smallerAhead(keys.size(), 0);
    MarkedSlots seen(groups);
    for (int i = 0; i < count; ++i) {
        const int group = groupOf[i];
        if (tied(group)) smallerAhead[i] = seen.Below(group);
        seen.Mark(group);
    }

    std::vector<int> placed;
    placed.reserve(keys.size());
    TieGroupPlacer placer;
    for (int group = 0; group < groups; ++group) {
        const int first = groupStart[group];
        if (!tied(group)) {
            placed.push_back(order[first]); // a key without ties has one place
        } else {
            placer.Place(std::span<const int>(order).subspan(first, groupStart[group + 1] - first),
                         smallerAhead, first, placed);
        }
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

std::vector<int> StableSortOrder(const std::vector<double>& keys) {
    std::vector<int> order(keys.size());
    if (std::is_sorted(keys.begin(), keys.end())) {
        std::iota(order.begin(), order.end(), 0);
        return order;
    }
    const std::vector<KeyedIndex> byKey = SortedByKey(keys);
    for (std::size_t k = 0; k < keys.size(); ++k)
        order[k] = byKey[k].index;
    return order;
}

} // namespace ondrava
