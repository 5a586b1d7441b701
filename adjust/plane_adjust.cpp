/*
 * Adjusts a plane survey network by least squares. The points come first, then Size allocates for
 * the announced counts, and coordinates and observations are filled in before Adjust runs. Adjust
 * places approximate coordinates, searches for closures, and repeats forming and solving the
 * normal equations until the coordinate corrections are small, then computes residuals and the
 * inverse. The unknowns are numbered x, y per point, followed by one orientation per direction
 * set. normal_ holds the normal matrix during the iteration and its inverse after success, which
 * is what the cofactor lookup reads.
 */
#include "adjust/plane_adjust.h"

#include "adjust/packed_cholesky.h"
#include "model/geometry.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "platform/text_utilities.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <stdexcept>

namespace {

constexpr double kTwoPi = 6.283185307179586;

} // namespace

// The angle runs from the x axis towards the y axis, hence atan2(dy, dx). From (0, 0) to (0, -1)
// atan2 gives -pi/2, which becomes 3*pi/2. Coincident points give 0.
double GetPointArrayAzimuth(const double* points, int i, int j) {
    if (points == nullptr) return 0.0;
    double azimuth = std::atan2(points[2 * j + 1] - points[2 * i + 1], points[2 * j] - points[2 * i]);
    if (azimuth < 0.0) azimuth += kTwoPi;
    return azimuth;
}

// ---- Filling ----

void CPlaneAdjust::Reset() {
    // With sized_ off, the Add methods refuse everything until the next successful Size.
    sized_ = false;
    known_ = 0;
    setCapacity_ = directionCapacity_ = distanceCapacity_ = azimuthCapacity_ = 0;
    sigma0_ = 0.0;
    vtpv_ = 0.0;
    sigmaDirection_ = 1.0;
    sigmaAzimuth_ = 1.0;
    distanceA_ = 2.0;
    distanceB_ = 2.0;
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the capacity
    // of the largest job so far.
    for (auto* list : {&setStation_, &setStart_, &dirTarget_, &distFrom_, &distTo_, &aziFrom_, &aziTo_, &dirUse_,
                       &distUse_, &aziUse_})
        std::vector<int>().swap(*list);
    for (auto* list : {&xy_, &dirValue_, &dirResidual_, &distValue_, &distResidual_, &aziValue_, &aziResidual_,
                       &normal_, &rhs_, &correction_})
        std::vector<double>().swap(*list);
    ClearClosures();
    std::vector<NET_TRIANGLE>().swap(triangles_);
    std::vector<NET_AZIMUTH_ROUTE>().swap(azimuthRoutes_);
    std::vector<NET_TRAVERSE>().swap(traverses_);
    ClearPoints();
}

// Needs the points in place, since PointCount sets the number of unknowns. For 100 points and 20
// sets there are 220 unknowns and 220 * 221 / 2 = 24310 packed matrix elements. `bytes` is filled
// before anything is allocated, so a caller learns the demand even when the allocation fails.
bool CPlaneAdjust::Size(int sets, int directions, int distances, int azimuths, long long* bytes) {
    sized_ = false;
    if (bytes != nullptr) *bytes = 0;
    if (sets < 0 || directions < 0 || distances < 0 || azimuths < 0) return false;
    const long long n = PointCount();
    const long long u = 2 * n + sets;
    if (bytes != nullptr) {
        // What the arrays ask for, in bytes; saturates far beyond anything that could be allocated.
        const double asked = 8.0 * (2.0 * n + 0.5 * double(u) * double(u + 1) + 2.0 * double(u)) +
                             4.0 * (2.0 * sets) + 24.0 * (double(directions) + distances + azimuths);
        *bytes = asked >= 9.0e18 ? LLONG_MAX : static_cast<long long>(asked);
    }
    // Unknown numbers are kept in int, in the column arrays for example.
    if (u > INT_MAX) return false;
    try {
        // Coordinates given before this call are lost; each point starts again with the marker for
        // a missing one.
        xy_.assign(static_cast<std::size_t>(2 * n), kNoCoordinate);
        // Space is reserved for the announced counts here, so the Add methods, which refuse to go
        // past those counts, append without reallocating.
        for (auto* list : {&setStation_, &setStart_})
            list->clear(), list->reserve(static_cast<std::size_t>(sets));
        for (auto* list : {&dirTarget_, &dirUse_})
            list->clear(), list->reserve(static_cast<std::size_t>(directions));
        for (auto* list : {&dirValue_, &dirResidual_})
            list->clear(), list->reserve(static_cast<std::size_t>(directions));
        for (auto* list : {&distFrom_, &distTo_, &distUse_})
            list->clear(), list->reserve(static_cast<std::size_t>(distances));
        for (auto* list : {&distValue_, &distResidual_})
            list->clear(), list->reserve(static_cast<std::size_t>(distances));
        for (auto* list : {&aziFrom_, &aziTo_, &aziUse_})
            list->clear(), list->reserve(static_cast<std::size_t>(azimuths));
        for (auto* list : {&aziValue_, &aziResidual_})
            list->clear(), list->reserve(static_cast<std::size_t>(azimuths));
        normal_.assign(ondrava::PackedSize(static_cast<std::size_t>(u)), 0.0);
        rhs_.assign(static_cast<std::size_t>(u), 0.0);
        correction_.assign(static_cast<std::size_t>(u), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    // Set only after the last allocation has succeeded; after a failure sized_ stays false and
    // nothing can be added.
    setCapacity_ = sets;
    directionCapacity_ = directions;
    distanceCapacity_ = distances;
    azimuthCapacity_ = azimuths;
    sized_ = true;
    return true;
}

// The known points are the first k, numbers 0 to k - 1. The clamp uses the current number of
// points, so call this after they are in.
void CPlaneAdjust::SetKnownCount(int k) {
    known_ = std::clamp(k, 0, PointCount());
}

// Stored unchecked. A direction value whose weight would not be finite and positive is refused
// later, by AdjustNetwork, if there are directions.
void CPlaneAdjust::SetPrecisions(double directionSeconds, double azimuthSeconds, double distanceConstant,
                                 double distanceRatio) {
    sigmaDirection_ = directionSeconds;
    sigmaAzimuth_ = azimuthSeconds;
    distanceA_ = distanceConstant;
    distanceB_ = distanceRatio;
}

bool CPlaneAdjust::SetCoordinates(int point, double x, double y) {
    // Checked against the array and not the point count, because xy_ has its size only after Size.
    // The index is widened first so that doubling it cannot overflow.
    if (point < 0 || 2 * static_cast<std::size_t>(point) + 1 >= xy_.size()) return false;
    xy_[2 * point] = x;
    xy_[2 * point + 1] = y;
    return true;
}

// A set stores only where its directions begin, so directions must be added set by set. Two sets
// of 3 and 4 directions have starts 0 and 3, and the second ends at 7, the direction count.
int CPlaneAdjust::AddSet(int station) {
    if (!sized_ || SetCount() >= setCapacity_ || station < 0 || station >= PointCount()) return -1;
    setStation_.push_back(station);
    setStart_.push_back(DirectionCount());
    return SetCount() - 1;
}

// The direction joins the set added last. Target, value, residual and use flag share one index, so
// the four lists must grow together.
int CPlaneAdjust::AddDirection(int target, double radians) {
    if (!sized_ || SetCount() == 0 || DirectionCount() >= directionCapacity_ || target < 0 || target >= PointCount())
        return -1;
    dirTarget_.push_back(target);
    dirValue_.push_back(radians);
    dirResidual_.push_back(0.0);
    dirUse_.push_back(1);
    return DirectionCount() - 1;
}

int CPlaneAdjust::AddDistance(int from, int to, double metres) {
    const int n = PointCount();
    if (!sized_ || DistanceCount() >= distanceCapacity_ || from < 0 || from >= n || to < 0 || to >= n) return -1;
    distFrom_.push_back(from);
    distTo_.push_back(to);
    distValue_.push_back(metres);
    distResidual_.push_back(0.0);
    distUse_.push_back(1);
    return DistanceCount() - 1;
}

int CPlaneAdjust::AddAzimuth(int from, int to, double radians) {
    const int n = PointCount();
    if (!sized_ || AzimuthCount() >= azimuthCapacity_ || from < 0 || from >= n || to < 0 || to >= n) return -1;
    aziFrom_.push_back(from);
    aziTo_.push_back(to);
    aziValue_.push_back(radians);
    aziResidual_.push_back(0.0);
    aziUse_.push_back(1);
    return AzimuthCount() - 1;
}

// Observations are numbered through: directions, then distances, then azimuths. With 10 directions
// and 5 distances, 12 is distance 2 and 15 is azimuth 0. Adding a direction later shifts the
// numbers behind it. Only a flag of exactly 1 lets an observation into the adjustment.
bool CPlaneAdjust::SetUseFlag(int observation, int flag) {
    if (observation < 0) return false;
    if (observation < DirectionCount()) {
        dirUse_[observation] = flag;
        return true;
    }
    observation -= DirectionCount();
    if (observation < DistanceCount()) {
        distUse_[observation] = flag;
        return true;
    }
    observation -= DistanceCount();
    if (observation < AzimuthCount()) {
        aziUse_[observation] = flag;
        return true;
    }
    return false;
}

int CPlaneAdjust::UseFlag(int observation) const {
    if (observation < 0) return 0;
    if (observation < DirectionCount()) return dirUse_[observation];
    observation -= DirectionCount();
    if (observation < DistanceCount()) return distUse_[observation];
    observation -= DistanceCount();
    if (observation < AzimuthCount()) return aziUse_[observation];
    return 0;
}

// A number outside the sets gives the direction count, so SetStart(h + 1) is the end of set h for
// the last set too.
int CPlaneAdjust::SetStart(int h) const {
    if (h >= 0 && h < SetCount()) return setStart_[h];
    return DirectionCount();
}

// ---- Lookups and coefficients ----

bool CPlaneAdjust::Missing(const std::vector<double>& xy, int point) const {
    const double x = xy[2 * point], y = xy[2 * point + 1];
    // The marker is looked for in x alone; y needs only to be finite. The index is not checked
    // here, which HasCoordinates does before it calls this.
    return !(std::isfinite(x) && std::isfinite(y) && x < kMissingAbove);
}

bool CPlaneAdjust::HasCoordinates(int point) const {
    return point >= 0 && 2 * static_cast<std::size_t>(point) + 1 < xy_.size() && !Missing(xy_, point);
}

int CPlaneAdjust::CountMissing(const std::vector<double>& xy, int from) const {
    int missing = 0;
    for (int i = from; i < PointCount(); ++i)
        if (Missing(xy, i)) ++missing;
    return missing;
}

double CPlaneAdjust::ArrayAzimuth(const std::vector<double>& xy, int from, int to) const {
    return GetPointArrayAzimuth(xy.data(), from, to);
}

// Partial derivatives of atan2(dy, dx) by the coordinates of a and b, scaled by kRho. For b 100
// along x from a, dx = 100 and dy = 0, so the coefficients are 0, -kRho/100, 0 and kRho/100: only
// a sideways shift turns the line. The points must not coincide, as s2 is the divisor.
double CPlaneAdjust::GetAzimuthCoefficients(int a, int b, double coef[4], int col[4]) const {
    const double dx = xy_[2 * b] - xy_[2 * a];
    const double dy = xy_[2 * b + 1] - xy_[2 * a + 1];
    const double s2 = dx * dx + dy * dy;
    coef[0] = kRho * dy / s2;
    coef[1] = -kRho * dx / s2;
    coef[2] = -kRho * dy / s2;
    coef[3] = kRho * dx / s2;
    col[0] = 2 * a;
    col[1] = 2 * a + 1;
    col[2] = 2 * b;
    col[3] = 2 * b + 1;
    return ArrayAzimuth(xy_, a, b);
}

// The coefficients are the unit vector of the line, negative for a and positive for b. For dx = 3
// and dy = 4 they are -0.6, -0.8, 0.6 and 0.8, and 5 is returned.
double CPlaneAdjust::GetDistanceCoefficients(int a, int b, double coef[4], int col[4]) const {
    const double dx = xy_[2 * b] - xy_[2 * a];
    const double dy = xy_[2 * b + 1] - xy_[2 * a + 1];
    const double s = std::sqrt(dx * dx + dy * dy);
    coef[0] = -dx / s;
    coef[1] = -dy / s;
    coef[2] = dx / s;
    coef[3] = dy / s;
    col[0] = 2 * a;
    col[1] = 2 * a + 1;
    col[2] = 2 * b;
    col[3] = 2 * b + 1;
    return s;
}

// Evaluates f Q f' for a function of four unknowns, with Q taken from normal_. This has meaning
// only after a successful Adjust, when normal_ holds the inverse.
double CPlaneAdjust::GetFunctionCofactor(const double coef[4], const int col[4]) const {
    const std::size_t u = static_cast<std::size_t>(UnknownCount());
    double sum = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const auto ci = static_cast<std::size_t>(col[i]), cj = static_cast<std::size_t>(col[j]);
            // A column outside the unknowns contributes nothing, so a function may leave entries
            // unused.
            if (col[i] < 0 || col[j] < 0 || ci >= u || cj >= u) continue;
            const std::size_t at = ondrava::PackedIndex(ci, cj);
            if (at < normal_.size()) sum += coef[i] * coef[j] * normal_[at];
        }
    // Rounding can leave a tiny value of either sign where the terms cancel; a sum such as -3e-12
    // is returned as 0.
    return std::fabs(sum) < 1e-8 ? 0.0 : sum;
}

// Takes the first distance between the two points in either direction, whatever its use flag.
double CPlaneAdjust::FindDistance(int p, int q) const {
    for (int i = 0; i < DistanceCount(); ++i)
        if ((distFrom_[i] == p && distTo_[i] == q) || (distFrom_[i] == q && distTo_[i] == p)) return distValue_[i];
    return kNoCoordinate;
}

// Searches one set only, since readings of different sets have different orientations. `reading`
// and `index` are left untouched when the target is not in the set.
bool CPlaneAdjust::SetReading(int h, int target, double* reading, int* index) const {
    for (int i = SetStart(h); i < SetStart(h + 1); ++i)
        if (dirTarget_[i] == target) {
            *reading = dirValue_[i];
            if (index != nullptr) *index = i;
            return true;
        }
    return false;
}

// The first set at the station that holds both targets decides. Subtracting two readings of one
// set cancels its orientation. The result -1 stands for no such set.
double CPlaneAdjust::GetSetAngle(int station, int from, int to) const {
    for (int h = 0; h < SetCount(); ++h) {
        if (setStation_[h] != station) continue;
        double readFrom, readTo;
        if (!SetReading(h, from, &readFrom) || !SetReading(h, to, &readTo)) continue;
        double angle = readTo - readFrom;
        // Readings of 350 and 20 degrees differ by -330, which becomes 30. One added turn is
        // enough for readings between 0 and a full circle.
        if (angle < 0.0) angle += kTwoPi;
        return angle;
    }
    return -1.0;
}

bool CPlaneAdjust::LastSetAngleDegrees(int station, int from, int to, double* degrees) const {
    bool found = false;
    for (int h = 0; h < SetCount(); ++h) {
        if (setStation_[h] != station) continue;
        double readFrom, readTo;
        if (!SetReading(h, from, &readFrom) || !SetReading(h, to, &readTo)) continue;
        double angle = (readTo - readFrom) * (180.0 / ondrava::kPi);
        if (angle < 0.0) angle += 360.0;
        *degrees = angle;
        // The loop goes on after a match, so a later set overwrites the angle and the last one
        // wins, unlike in GetSetAngle.
        found = true;
    }
    return found;
}

// Matches the observed direction only; GetKnownAzimuth asks a second time with the points swapped.
bool CPlaneAdjust::ObservedAzimuth(int from, int to, double* radians) const {
    for (int i = 0; i < AzimuthCount(); ++i)
        if (aziFrom_[i] == from && aziTo_[i] == to) {
            *radians = aziValue_[i];
            return true;
        }
    return false;
}

// Coordinates of two known points take precedence over an observed azimuth, and a forward
// observation over a reversed one.
bool CPlaneAdjust::GetKnownAzimuth(int p, int q, double* degrees) const {
    *degrees = 0.0;
    if (p == q) return false;
    if (p < known_ && q < known_ && HasCoordinates(p) && HasCoordinates(q)) {
        *degrees = ondrava::ComputeDistanceAzimuth(xy_[2 * q] - xy_[2 * p], xy_[2 * q + 1] - xy_[2 * p + 1]).azimuth;
        return true;
    }
    double radians;
    if (ObservedAzimuth(p, q, &radians)) {
        *degrees = radians * (180.0 / ondrava::kPi);
        return true;
    }
    if (ObservedAzimuth(q, p, &radians)) {
        // The reverse of an azimuth lies half a turn away: 200 gives 380 and then 20.
        double back = radians * (180.0 / ondrava::kPi) + 180.0;
        if (back > 360.0) back -= 360.0;
        *degrees = back;
        return true;
    }
    return false;
}

// ---- Normal equations ----

void CPlaneAdjust::AddErrorEquation(const double* coef, const int* col, int count, double p, double l) {
    // For an equation v = a x + l this adds p a'a to the matrix and -p a'l to the right side. With
    // coefficients 1 and -1, p = 4 and l = 0.5, the right side gets -2 and 2 and the matrix 4, -4
    // and 4. The column test stores each symmetric pair once, in the upper triangle.
    for (int i = 0; i < count; ++i) {
        rhs_[col[i]] -= p * coef[i] * l;
        for (int j = 0; j < count; ++j)
            if (col[j] >= col[i]) normal_[ondrava::PackedIndex(col[i], col[j])] += p * coef[i] * coef[j];
    }
}

// Works from the current coordinates, so it must run again after each correction. It starts from
// zero because normal_ may still hold the last matrix or an earlier inverse.
void CPlaneAdjust::FormNormalEquations() {
    const int n = PointCount();
    const std::size_t u = static_cast<std::size_t>(UnknownCount());
    std::fill(normal_.begin(), normal_.begin() + static_cast<std::ptrdiff_t>(ondrava::PackedSize(u)), 0.0);
    std::fill(rhs_.begin(), rhs_.begin() + static_cast<std::ptrdiff_t>(u), 0.0);
    double coef[5];
    int col[5];

    const double directionWeight = 1.0 / (sigmaDirection_ * sigmaDirection_);
    double orientation = 0.0;
    for (int h = 0; h < SetCount(); ++h) {
        const int station = setStation_[h];
        // The set's orientation from its first usable direction (a set without one keeps the last).
        for (int j = SetStart(h); j < SetStart(h + 1); ++j)
            if (dirUse_[j] == 1) {
                // An approximate orientation is the computed azimuth minus the reading. It is
                // taken anew in each solution, so the correction solved for it need not be carried
                // over.
                orientation = ArrayAzimuth(xy_, station, dirTarget_[j]) - dirValue_[j];
                if (orientation < 0.0) orientation += kTwoPi;
                break;
            }
        for (int i = SetStart(h); i < SetStart(h + 1); ++i) {
            const int target = dirTarget_[i];
            double reduced = ArrayAzimuth(xy_, station, target) - dirValue_[i];
            if (reduced < 0.0) reduced += kTwoPi;
            // Both angles lie on a circle, so the plain difference can be off by a turn: 0.001
            // minus 359.999 degrees is -359.998, which has to count as 0.002.
            const double l = ondrava::WrapRadians(reduced - orientation) * kRho;
            // Kept for unused directions as well, because ComputeResiduals builds their residuals
            // from it.
            dirResidual_[i] = l;
            if (dirUse_[i] != 1) continue;
            GetAzimuthCoefficients(station, target, coef, col);
            // The fifth unknown is the set's orientation, numbered after the coordinates: with 50
            // points, set 3 has column 103. If no direction of a set is used, that column stays
            // zero and the factorisation refuses the matrix.
            coef[4] = -1.0;
            col[4] = 2 * n + h;
            AddErrorEquation(coef, col, 5, directionWeight, l);
        }
    }

    for (int i = 0; i < DistanceCount(); ++i) {
        if (distUse_[i] != 1) continue;
        // The standard deviation grows linearly with the measured length. The small constant in
        // the weight keeps it finite when both precision values are 0.
        const double sigma = distValue_[i] * distanceB_ + distanceA_;
        const double s0 = GetDistanceCoefficients(distFrom_[i], distTo_[i], coef, col);
        AddErrorEquation(coef, col, 4, 1.0 / (sigma * sigma + 1e-15), s0 - distValue_[i]);
    }

    const double azimuthWeight = 1.0 / (sigmaAzimuth_ * sigmaAzimuth_ + 1e-15);
    for (int i = 0; i < AzimuthCount(); ++i) {
        if (aziUse_[i] != 1) continue;
        const double azimuth = GetAzimuthCoefficients(aziFrom_[i], aziTo_[i], coef, col);
        // Wrapped for lines near azimuth 0, where the computed value may lie just above 0 and the
        // observed one just below a full turn.
        AddErrorEquation(coef, col, 4, azimuthWeight, ondrava::WrapRadians(azimuth - aziValue_[i]) * kRho);
    }
}

// Runs once, after the last solution. The stored direction values are overwritten by the
// residuals, so a second call would add the corrections twice.
void CPlaneAdjust::ComputeResiduals() {
    const int n = PointCount();
    const std::vector<double>& x = correction_;
    double vtpv = 0.0;
    const double directionWeight = 1.0 / (sigmaDirection_ * sigmaDirection_);
    for (int h = 0; h < SetCount(); ++h) {
        const int s = setStation_[h];
        for (int i = SetStart(h); i < SetStart(h + 1); ++i) {
            const int t = dirTarget_[i];
            const double dx = xy_[2 * t] - xy_[2 * s], dy = xy_[2 * t + 1] - xy_[2 * s + 1];
            const double s2 = dx * dx + dy * dy;
            const double cy = kRho * dy / s2, cx = kRho * dx / s2;
            // The stored l belongs to the coordinates before the last correction, so the terms of
            // that correction, orientation included, are added here. Distances and azimuths below
            // are computed directly from the corrected coordinates instead.
            const double v = dirResidual_[i] + cy * x[2 * s] - cx * x[2 * s + 1] - cy * x[2 * t] +
                             cx * x[2 * t + 1] - x[2 * n + h];
            dirResidual_[i] = v;
            // Unused observations also get a residual to show, but do not enter the weighted
            // square sum.
            if (dirUse_[i] == 1) vtpv += v * v * directionWeight;
        }
    }
    // Distances and azimuths are weighted as in the normal equations.
    for (int i = 0; i < DistanceCount(); ++i) {
        const int a = distFrom_[i], b = distTo_[i];
        const double v = std::hypot(xy_[2 * b] - xy_[2 * a], xy_[2 * b + 1] - xy_[2 * a + 1]) - distValue_[i];
        distResidual_[i] = v;
        const double sigma = distValue_[i] * distanceB_ + distanceA_;
        if (distUse_[i] == 1) vtpv += v * v / (sigma * sigma + 1e-15);
    }
    const double azimuthWeight = 1.0 / (sigmaAzimuth_ * sigmaAzimuth_ + 1e-15);
    for (int i = 0; i < AzimuthCount(); ++i) {
        const double v =
            ondrava::WrapRadians(ArrayAzimuth(xy_, aziFrom_[i], aziTo_[i]) - aziValue_[i]) * kRhoShort;
        aziResidual_[i] = v;
        if (aziUse_[i] == 1) vtpv += v * v * azimuthWeight;
    }
    vtpv_ = vtpv;
}

void CPlaneAdjust::RestoreApproxCoordinates() {
    ComputeApproxCoordinates();
}

// ---- Adjust ----

int CPlaneAdjust::Adjust() {
    // The vectors, the texts and the closure search can all run out of memory; catching it here
    // leaves the store without a result instead of with a half-finished one.
    try {
        return AdjustNetwork();
    } catch (const std::bad_alloc&) {
        // Out of memory somewhere on the way: no result, as after any failure.
        sigma0_ = 0.0;
        vtpv_ = 0.0;
        adjusted_ = 0;
        if (known_ > 1) RestoreApproxCoordinates();
        ondrava::ShowUtf8Message("平差计算错误", MB_OK);
        return 0;
    }
}

int CPlaneAdjust::AdjustNetwork() {
    // Earlier results go first, so the early returns below for bad input leave no old accuracy or
    // closures behind.
    sigma0_ = 0.0;
    vtpv_ = 0.0;
    adjusted_ = 0;
    ClearClosures();
    const int n = PointCount();
    if (n <= 0) {
        adjusted_ = 1;
        return 0;
    }
    // The sizes differ when points were added or removed after Size; the arrays would then not
    // match the unknowns.
    if (!sized_ || xy_.size() != 2 * static_cast<std::size_t>(n)) return 0;

    // A direction weight 1/sigma^2 of a zero sigma would make every equation infinite.
    const double directionWeight = 1.0 / (sigmaDirection_ * sigmaDirection_);
    // Written as a negated condition so that NaN is refused too. An infinite sigma gives weight 0
    // and is refused as well.
    if (DirectionCount() > 0 && !(std::isfinite(directionWeight) && directionWeight > 0.0)) {
        ondrava::ShowUtf8Message("方向值中误差不能为0。", MB_OK);
        return 0;
    }

    if (!PlaceApproxCoordinates()) {
        std::u16string text = ondrava::Utf8ToUtf16("下列点计算不出近似坐标:\n");
        for (int i = known_; i < n; ++i)
            if (Missing(xy_, i)) text += u"\n  " + ondrava::GbkToUtf16(PointName(i));
        MessageBoxWide(text.c_str(), MB_OK);
        return 0;
    }

    FindTriangles();
    FindAzimuthRoutes();
    FindTraverses();
    // A cut search shortens the closure lists only; the adjustment itself goes on.
    if (searchCut_) ondrava::ShowUtf8Message("闭合差搜索次数超限，部分闭合差未列出。", MB_OK);

    const int u = UnknownCount();
    ondrava::PackedCholesky factor;
    for (int solution = 1;; ++solution) {
        FormNormalEquations();
        // Known points stay among the unknowns, which keeps the column numbering simple. The large
        // weight on their diagonal, with nothing added to the right side, holds their corrections
        // close to 0: a diagonal of 5 and a right side of 3 would give about 3 / (5 +
        // kKnownWeight).
        for (int i = 0; i < known_; ++i) {
            normal_[ondrava::PackedIndex(2 * i, 2 * i)] += kKnownWeight;
            normal_[ondrava::PackedIndex(2 * i + 1, 2 * i + 1)] += kKnownWeight;
        }
        if (!factor.Factor(normal_.data(), u) || !factor.Solve(rhs_.data(), correction_.data())) {
            ondrava::ShowUtf8Message("法方程系数阵不满秩！", MB_OK);
            RestoreApproxCoordinates();
            return 0;
        }
        // A correction that is not a number is never applied: the known points take corrections too,
        // and would lose their coordinates for good.
        const bool finite = std::all_of(correction_.begin(), correction_.begin() + u,
                                        [](double v) { return std::isfinite(v); });
        double largest = 0.0;
        // Only the 2n coordinate corrections are applied and tested. The orientations behind them
        // are found afresh by the next FormNormalEquations.
        for (int i = 0; finite && i < 2 * n; ++i) {
            largest = std::max(largest, std::fabs(correction_[i]));
            xy_[i] += correction_[i];
        }
        // No convergence in 101 solutions, or a correction that is not a number: no result.
        if (solution > kMaxSolutions || !finite) {
            RestoreApproxCoordinates();
            ondrava::ShowUtf8Message("平差计算错误", MB_OK);
            return 0;
        }
        // Leaving here keeps the factor of the last matrix, from which the inverse is formed below
        // without factorising again.
        if (largest <= kConvergence) break;
    }

    ComputeResiduals();
    // Observations minus unknowns, where each set has one orientation and each point that is not
    // known two coordinates. For 12 directions in 4 sets, 1 distance and 4 points, 2 of them
    // known, this is 13 - (4 + 8 - 4) = 5. Without redundancy sigma0_ is 0, as there is nothing to
    // divide by.
    const long long redundancy = static_cast<long long>(DirectionCount()) + DistanceCount() + AzimuthCount() -
                                 (static_cast<long long>(SetCount()) + 2LL * n - 2LL * known_);
    sigma0_ = redundancy > 0 ? std::sqrt(vtpv_ / static_cast<double>(redundancy)) : 0.0;
    const bool finite = std::isfinite(sigma0_) &&
                        std::all_of(xy_.begin(), xy_.end(), [](double v) { return std::isfinite(v); });
    // Forming the inverse uses up the factor and overwrites the normal matrix, so it comes after
    // the last solution and after the finite check.
    if (!finite || !factor.WriteInverse(normal_.data())) {
        sigma0_ = 0.0;
        vtpv_ = 0.0;
        RestoreApproxCoordinates();
        ondrava::ShowUtf8Message("平差计算错误", MB_OK);
        return 0;
    }
    adjusted_ = 1;
    return 1;
}
