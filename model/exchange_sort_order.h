#pragma once
// The order in which the route's list sorts leave records: an exchange sort that, for each slot i in
// turn, swaps in every later key smaller than the one held at i. Stored files and the plate indices
// depend on where equal keys end up, so the order of ties is that sort's, not a stable sort's.
//
// Computed in O(n log n), and in O(n) for keys already in order. Of the keys smaller than a tie group,
// those between two members (in the current order) rotate the group's leading run by one place each;
// this follows the rotations without moving anything.

#include <vector>

namespace ondrava {

// Source index of each slot after the exchange sort of `keys`. A key that is not ordered against
// itself (NaN) leaves no total order, and the sort itself is run then.
std::vector<int> ExchangeSortOrder(const std::vector<double>& keys);
std::vector<int> ExchangeSortOrder(const std::vector<int>& keys);

// Source index of each slot after a stable sort of `keys`, which must hold no NaN.
std::vector<int> StableSortOrder(const std::vector<double>& keys);

} // namespace ondrava
