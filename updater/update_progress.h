#pragma once
// What the updater's dialog shows of a download's progress: the byte line and the bar position. Sizes
// are 64-bit: a package of more than 21,474,836 bytes would overflow bytes × 100 in an int.

#include <cstdint>
#include <optional>
#include <string>

namespace ondrava {

// "bytes/total", both in decimal.
std::string ProgressBytesText(std::int64_t bytes, std::int64_t total);

// The bar position 0-100 for `bytes` of `total`, clamped; nothing when the total is unknown (≤ 0).
std::optional<int> ProgressPercent(std::int64_t bytes, std::int64_t total);

} // namespace ondrava
