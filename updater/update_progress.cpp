#include "updater/update_progress.h"

namespace ondrava {

std::string ProgressBytesText(std::int64_t bytes, std::int64_t total) {
    return std::to_string(bytes) + "/" + std::to_string(total);
}

std::optional<int> ProgressPercent(std::int64_t bytes, std::int64_t total) {
    if (total <= 0) return std::nullopt;
    if (bytes <= 0) return 0;
    if (bytes >= total) return 100;
    // bytes < total here, so bytes × 100 fits whenever total does not exceed INT64_MAX / 100; beyond
    // that the division goes first (a byte count that large loses nothing at whole percent).
    constexpr std::int64_t kExactLimit = INT64_MAX / 100;
    if (total <= kExactLimit) return static_cast<int>(bytes * 100 / total);
    return static_cast<int>(bytes / (total / 100));
}

} // namespace ondrava
