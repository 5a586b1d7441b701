/*
 * Converts the result kinds to and from their texts; matching is exact, so "Success" or an empty
 * text reads as an error.
 */
#include "cloud/model_base.h"

namespace ondrava {

ResultType resultTypeFromText(const std::string& text) {
    if (text == "success") return ResultType::success;
    if (text == "warning") return ResultType::warning;
    return ResultType::error;
}

std::string resultTypeToText(ResultType type) {
    switch (type) {
    case ResultType::success: return "success";
    case ResultType::warning: return "warning";
    default: return "error";
    }
}

} // namespace ondrava
