// Doubles from the bytes through every geodesy and datum-transform function: no crash, hang,
// undefined conversion or Eigen assertion. The inverse projection answers -1 or a count of 2 to 50;
// on a real ellipsoid inside a 6 degree zone it converges in at most 6 and gives the point back.
// Fits report parameters only when they are finite.

#include "fuzz/fuzz_numbers.h"
#include "tools/datum_transform.h"
#include "tools/geodesy.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

namespace {

using namespace ondrava;
using fuzz::Check;

constexpr double kPi = 3.141592653589793;

// The values that most often break a computation.
constexpr double kAwkward[] = {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               1e-300, 1e300, kPi / 2, -kPi / 2, kPi, 90.0, 1.0, -1.0,
                               std::numeric_limits<double>::denorm_min()};

using fuzz::Numbers;

// Reads are taken in a fixed order and each one moves the input on, so adding, removing or
// reordering a read changes what saved corpus inputs mean.
void Geodesy(Numbers& in) {
    const ReferenceEllipsoid& table = kReferenceEllipsoids[in.Byte() % kReferenceEllipsoidCount];
    // An even byte uses a table row. An odd one draws a, f and e2 separately, so they need not
    // agree with each other, and the round-trip accuracy below is asserted only for table rows.
    const bool realEllipsoid = in.Byte() % 2 == 0;
    const double a = realEllipsoid ? table.a : in.Next(6e6, 7e6);
    const double f = realEllipsoid ? table.f : in.Next(0, 0.01);
    const ELLIPSOID e = DescribeEllipsoid(a, f);
    const double e2 = realEllipsoid ? e.e2 : in.Next(0, 0.01);
    const double B = in.Next(-kPi / 2, kPi / 2);
    const double L = in.Next(-2 * kPi, 2 * kPi);
    const double L0 = in.Next(0, 2 * kPi);
    const double H = in.Next(-200, 9000);
    // Gives -1 to 5: byte 0 becomes -1 and byte 13 becomes 5, so a negative method is tried too.
    const int method = in.Byte() % 7 - 1;

    ComputeEllipsoidTerms(a, f, B);
    MeridianArc(a, f, B);

    double x = 0, y = 0, Bback = 0, Lback = 0;
    GaussForward(L0, a, f, B, L, x, y);
    const int count = GaussInverse(L0, a, f, e2, x, y, Bback, Lback);
    Check(count == -1 || (count >= 2 && count <= kGaussInverseMaxProjections));
    // Both outputs start at 0, so a failed inverse must not leave a partial result in them.
    if (count == -1) Check(Bback == 0 && Lback == 0);
    // Compared through the longitude difference: a longitude of 1e62 has no digits left beside it.
    const double l = std::remainder(L - L0, 2 * kPi);
    // A NaN in B, L or L0 makes a comparison false and skips the block. The bound on L0 keeps
    // enough digits in the longitude differences for the tolerance below.
    if (realEllipsoid && std::fabs(B) <= 85 * kPi / 180 && std::fabs(l) <= 3 * kPi / 180 && std::fabs(L0) <= 4 * kPi) {
        Check(count >= 2 && count <= 6);
        const ELLIPSOID_TERMS t = ComputeEllipsoidTerms(a, f, B);
        Check(std::fabs(t.M * (Bback - B)) <= 1e-4);
        // The difference is wrapped again, so an Lback a whole turn away from L still matches:
        // with L0 = 0.1 and L = 0.12, an Lback of 0.12 + 2 pi also gives 0.02.
        Check(std::fabs(t.N * std::cos(B) * (std::remainder(Lback - L0, 2 * kPi) - l)) <= 1e-4);
    }
    // A plane point of its own.
    GaussInverse(L0, a, f, e2, in.Next(-1e7, 1e7), in.Next(-1e6, 1e6), Bback, Lback);

    double X = 0, Y = 0, Z = 0, B2 = 0, L2 = 0, H2 = 0;
    GeodeticToCartesian(B, L, H, a, e2, X, Y, Z);
    CartesianToGeodetic(X, Y, Z, a, e.b, e2, e.ep2, B2, L2, H2);
    // The range is half open: a full turn must come back as 0. The finite test comes first because
    // a NaN would fail both comparisons.
    if (std::isfinite(L2)) Check(L2 >= 0 && L2 < 2 * kPi);
    CartesianToGeodetic(in.Next(-7e6, 7e6), in.Next(-7e6, 7e6), in.Next(-7e6, 7e6), a, e.b, e2, e.ep2, B2, L2, H2);

    const double H0 = in.Next(-500, 5000);
    const double B0 = in.Next(-kPi / 2, kPi / 2);
    ChangeEllipsoid(a, f, e2, H0, B0, method);
    EllipsoidChangeCorrection(a, f, e2, H0, B0, in.Next(-kPi, kPi), method, B, L);
}

// n must not be negative, as the cast would turn it into a huge size; 0 gives an empty vector.
// Heights spread around zero, not around centre.
std::vector<TransformPoint> PointsOf(Numbers& in, int n, double centre, double spread) {
    std::vector<TransformPoint> points(static_cast<size_t>(n));
    for (TransformPoint& p : points) {
        p.x = in.Next(centre - spread, centre + spread);
        p.y = in.Next(centre - spread, centre + spread);
        p.z = in.Next(-spread, spread);
    }
    return points;
}

void Transforms(Numbers& in) {
    // 0 to 9 points, so empty and very small sets reach every fit.
    const int n = in.Byte() % 10;
    const double centre = in.Next(-7e6, 7e6);
    const double spread = in.Next(0, 2e4);
    const std::vector<TransformPoint> source = PointsOf(in, n, centre, spread);
    std::vector<TransformPoint> target = PointsOf(in, n, centre, spread);
    // Often a target close to the source, so that fits have something to find.
    if (in.Byte() % 2 == 0)
        for (int i = 0; i < n; ++i) target[i] = {source[i].x + target[i].x * 1e-6, source[i].y + 10, source[i].z - 3};

    TRANSFORM_PARAMS four;
    FitFourParameters(four, n, source.data(), target.data());
    if (four.model == kTransformFourParameters)
        Check(std::isfinite(four.Tx) && std::isfinite(four.Ty) && std::isfinite(four.Rx) && std::isfinite(four.scale));
    else
        Check(four.model == kTransformNone && four.Tx == 0 && four.scale == 1);
    double x = 0, y = 0;
    // Runs after a refused fit as well, with the values that fit left in place.
    ApplyFourParameters(four.Tx, four.Ty, four.Rx, four.scale, in.Next(-1e7, 1e7), in.Next(-1e7, 1e7), x, y);

    TRANSFORM_PARAMS seven;
    // source[0] needs at least one point, so this block relies on the fit not succeeding for n =
    // 0.
    if (FitSevenParameters(seven, n, source.data(), target.data())) {
        Check(seven.model == kTransformSevenParameters && std::isfinite(seven.scale));
        double X = 0, Y = 0, Z = 0;
        ApplySevenParameters(seven, source[0].x, source[0].y, source[0].z, X, Y, Z);
    }
    SevenParameterSolution solution{};
    // An odd byte makes the target one point shorter than the source, to try spans of unequal
    // length: n = 4 gives m = 3.
    const int m = n - in.Byte() % 2;
    // With n = 0, m can be -1; it is clamped to 0 because the cast would otherwise ask first() for
    // more points than exist.
    SolveSevenParameters(std::span(source).first(static_cast<size_t>(n)), std::span(target).first(static_cast<size_t>(m < 0 ? 0 : m)),
                         solution);

    HEIGHT_FIT height;
    FitHeight(height, n, source.data(), target.data());
    // One of these two models must be set for every n, including 0.
    Check(height.model == kHeightFixedDifference || height.model == kHeightPlaneFit);
    ApplyHeightFit(height, in.Next(-1e7, 1e7), in.Next(-1e7, 1e7), in.Next(-100, 9000));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Numbers in(data, size, kAwkward);
    if (in.Byte() % 2 == 0)
        Geodesy(in);
    else
        Transforms(in);
    return 0;
}
