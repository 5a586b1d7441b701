#include "files/subgrade_layout.h"

#include "platform/number_text.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace ondrava {

namespace {

// The integer part of a stored count, when it is a number an int can hold.
bool IntegerPart(double value, int* out) {
    if (!std::isfinite(value) || std::fabs(value) >= 2147483647.0) return false;
    *out = static_cast<int>(value);
    return true;
}

} // namespace

bool ReadSubgradeLayout(const COORDINATE& header, int recordCount, SubgradeLayout* layout) {
    *layout = SubgradeLayout{};
    SubgradeLayout read;
    if (!IntegerPart(header.Y, &read.plates) || !IntegerPart(header.Z, &read.mode)) return false;
    if (read.plates < 1 || read.plates > kMaxSubgradePlates || recordCount - 1 < read.plates) return false;
    read.markerType = ParseIntC(std::string_view(header.Text, strnlen(header.Text, sizeof header.Text)));
    read.designLineOffset = header.X;
    *layout = read;
    return true;
}

} // namespace ondrava
