#pragma once
// What the levelling and the plane adjustment engines share: the point-name table whose indexes
// number the points in every array of an engine, the packed layout of the symmetric normal matrix and
// its inversion, and the small numeric rules both engines and the report follow.
//
// Engines are plain copyable values: a store fills one, runs Adjust and readers take the results
// (the drawing code may copy an engine to draw from a snapshot). Nothing here shows a window or
// throws: failures are results.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ondrava {

// Element (i, j) of a symmetric matrix whose upper triangle is packed by columns: (i, j), i <= j,
// lies at i + j(j+1)/2. Either order of the indexes is accepted.
constexpr std::size_t PackedIndex(std::size_t i, std::size_t j) {
    return i <= j ? i + j * (j + 1) / 2 : j + i * (i + 1) / 2;
}
constexpr std::size_t PackedSize(std::size_t n) {
    return n * (n + 1) / 2;
}

// A pivot of the normal matrix counts as vanished unless it is finite and above this fraction of its
// unknown's own diagonal element. A rank-deficient matrix leaves a pivot of rounding size (about
// 1e-16 of its diagonal), while a levelling line of a thousand sections keeps its smallest pivot
// above 1e-6 of its diagonal.
inline constexpr double kPivotTolerance = 1e-12;

// Angle differences reduced into (-pi, pi] and (-180, 180]: misclosures and closures of directions
// and azimuths near north would otherwise come out near a full turn. Non-finite input stays NaN.
double WrapRadians(double angle);
double WrapDegrees(double angle);

// Truncation to int that saturates at the int range; NaN gives 0. Every stored or printed whole
// number computed from a double goes through here.
int SaturateToInt(double value);

// The stored point name of a fixed name field: its bytes up to the first NUL, at most `size`.
std::string_view FieldName(const char* field, std::size_t size = 12);

} // namespace ondrava

// Inverts in place the symmetric positive definite matrix of order n whose upper triangle `packed`
// holds (PackedIndex layout). `work` is not needed and may be null; it is kept for callers written
// against the cyclic in-place inversion. 1 on success; 0 when a pivot vanishes (kPivotTolerance), for
// a null matrix or without memory, the matrix then unchanged. n <= 0 is an empty matrix: 1.
int InvertPackedSymmetric(double* packed, double* work, int n);

class CNetAdjust {
public:
    // Empties the point table; the engine counts as not adjusted.
    void ClearPoints();
    // The index of the first name equal to `name` (byte for byte); a new name is appended. -1 for a
    // null name or when the table cannot grow.
    int FindOrAddPoint(const char* name);
    int FindOrAddPoint(std::string_view name);
    // The index of a name, or -1.
    int FindPoint(std::string_view name) const;

    int PointCount() const { return static_cast<int>(names_.size()); }
    const std::vector<std::string>& PointNames() const { return names_; }
    // The name of point i (GBK), empty for an index outside the table.
    const std::string& PointName(int i) const;
    // 1 after Adjust succeeded or found nothing to adjust.
    int IsAdjusted() const { return adjusted_; }

protected:
    int adjusted_ = 0;

private:
    // Looks names up by view, without making a string of each.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    std::vector<std::string> names_;
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> index_;
};
