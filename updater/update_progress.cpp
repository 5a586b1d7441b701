#include "updater/update_progress.h"

namespace ondrava {

std::string ProgressBytesText(std::int64_t bytes, std::int64_t total) {
    return std::to_string(bytes) + "/" + std::to_string(total);
}

std::optional<int> ProgressPercent(std::int64_t bytes, std::int64_t total) {
    if (total <= 0) return std::nullopt;
    if (bytes <= 0) return 0;
    if (bytes >= total) return 100;
    // In 128 bits, so that bytes × 100 cannot overflow for any total.
    return static_cast<int>(static_cast<__int128>(bytes) * 100 / total);
}

} // namespace ondrava
