/*
 * Gives the adjustment engines their point-name table, a packed matrix inversion and a few numeric
 * conversions. The table pairs a vector, where a name's position is its index, with a hash map
 * from name to position, and the two must stay in step.
 */
#include "adjust/net_adjust.h"

#include "adjust/packed_cholesky.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

namespace ondrava {

double WrapRadians(double angle) {
    constexpr double kTwoPi = 6.283185307179586;
    constexpr double kPi = 3.141592653589793;
    double wrapped = std::fmod(angle, kTwoPi);
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough. In
    // degrees, 350 becomes -10 and -180 becomes 180.
    if (wrapped > kPi)
        wrapped -= kTwoPi;
    else if (wrapped <= -kPi)
        wrapped += kTwoPi;
    return wrapped;
}

double WrapDegrees(double angle) {
    double wrapped = std::fmod(angle, 360.0);
    if (wrapped > 180.0)
        wrapped -= 360.0;
    else if (wrapped <= -180.0)
        wrapped += 360.0;
    return wrapped;
}

int SaturateToInt(double value) {
    // Tested first because NaN fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);
}

std::string_view FieldName(const char* field, std::size_t size) {
    if (field == nullptr) return {};
    return std::string_view(field, strnlen(field, size));
}

} // namespace ondrava

int InvertPackedSymmetric(double* packed, double* /*work*/, int n) {
    if (n <= 0) return 1;
    if (packed == nullptr) return 0;
    ondrava::PackedCholesky factor;
    // The factor is a separate object, and packed receives the inverse after factoring has
    // succeeded.
    if (!factor.Factor(packed, n)) return 0;
    return factor.WriteInverse(packed) ? 1 : 0;
}

void CNetAdjust::ClearPoints() {
    names_.clear();
    index_.clear();
    adjusted_ = 0;
}

int CNetAdjust::FindOrAddPoint(const char* name) {
    if (name == nullptr) return -1;
    return FindOrAddPoint(std::string_view(name));
}

int CNetAdjust::FindOrAddPoint(std::string_view name) {
    const int found = FindPoint(name);
    if (found >= 0) return found;
    if (names_.size() >= static_cast<std::size_t>(INT_MAX)) return -1;
    try {
        names_.emplace_back(name);
        try {
            index_.emplace(names_.back(), static_cast<int>(names_.size() - 1));
        } catch (...) {
            // Takes the name back when the map cannot grow; otherwise it would hold an index that
            // FindPoint cannot find.
            names_.pop_back();
            throw;
        }
    } catch (const std::bad_alloc&) {
        return -1;
    } catch (const std::length_error&) {
        return -1;
    }
    return static_cast<int>(names_.size() - 1);
}

int CNetAdjust::FindPoint(std::string_view name) const {
    const auto found = index_.find(name);
    return found == index_.end() ? -1 : found->second;
}

const std::string& CNetAdjust::PointName(int i) const {
    // Static, so the returned reference stays valid after the call.
    static const std::string kNone;
    if (i < 0 || i >= PointCount()) return kNone;
    return names_[static_cast<std::size_t>(i)];
}
