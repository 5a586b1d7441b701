#include "tools/datum_transform.h"

#include <Eigen/Dense>

#include <cmath>
#include <exception>

namespace ondrava {

namespace {

bool AllFinite(int n, const TransformPoint* source, const TransformPoint* target) {
    for (int i = 0; i < n; ++i) {
        const TransformPoint& s = source[i];
        const TransformPoint& t = target[i];
        if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z) || !std::isfinite(t.x) ||
            !std::isfinite(t.y) || !std::isfinite(t.z))
            return false;
    }
    return true;
}

TransformPoint Centroid(int n, const TransformPoint* points) {
    TransformPoint c;
    for (int i = 0; i < n; ++i) {
        c.x += points[i].x;
        c.y += points[i].y;
        c.z += points[i].z;
    }
    c.x /= n;
    c.y /= n;
    c.z /= n;
    return c;
}

// Root-mean-square distance of the points from their centroid: in plan, or in space.
double Spread(int n, const TransformPoint* points, bool spatial) {
    const TransformPoint c = Centroid(n, points);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double dx = points[i].x - c.x;
        const double dy = points[i].y - c.y;
        const double dz = spatial ? points[i].z - c.z : 0.0;
        sum += dx * dx + dy * dy + dz * dz;
    }
    return std::sqrt(sum / n);
}

// Whether the points spread far enough, in plan or in space, to fix a rotation and a scale.
bool WellSpread(int n, const TransformPoint* points, bool spatial) {
    return Spread(n, points, spatial) >= kTransformMinimumSpread;
}

// Least squares on a design whose first `shiftColumns` columns are the constant terms and whose
// others hold coordinates reduced to the centroid, `spread` their root-mean-square size. False when
// the normal matrix, with those columns divided by the spread, is conditioned worse than the bound
// (the points fix a parameter only through millimetres), or when the columns lose rank.
bool SolveWellConditioned(const Eigen::MatrixXd& design, int shiftColumns, double spread,
                          const Eigen::VectorXd& observations, Eigen::VectorXd& solution) {
    // Finite inputs can still overflow on the way (sums, differences).
    if (!design.allFinite() || !observations.allFinite() || !(spread > 0.0)) return false;
    Eigen::MatrixXd scaled = design;
    scaled.rightCols(design.cols() - shiftColumns) /= spread;
    // The normal matrix's condition number is the square of the design's: its singular values give
    // it without forming the product.
    const Eigen::VectorXd singular = Eigen::JacobiSVD<Eigen::MatrixXd>(scaled).singularValues();
    const double largest = singular(0);
    const double smallest = singular(singular.size() - 1);
    if (!(largest > 0.0) || !(smallest / largest * (smallest / largest) >= kTransformMinimumConditioning))
        return false;
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(design);
    qr.setThreshold(kTransformRankThreshold);
    if (qr.rank() < design.cols()) return false;
    solution = qr.solve(observations);
    return solution.allFinite();
}

// The seven-parameter system on coordinates reduced to the source centroid, the shifts carried back
// to the original origin: geocentric coordinates of millions of metres would otherwise tie the shifts
// to the rotations and leave the rank test nothing to measure.
bool SolveSeven(int n, const TransformPoint* source, const TransformPoint* target, SevenParameterSolution& out) {
    if (n < 3 || source == nullptr || target == nullptr || !AllFinite(n, source, target)) return false;
    if (!WellSpread(n, source, true) || !WellSpread(n, target, true)) return false;
    try {
        const TransformPoint c = Centroid(n, source);
        Eigen::MatrixXd design = Eigen::MatrixXd::Zero(3 * n, 7);
        Eigen::VectorXd observations(3 * n);
        for (int i = 0; i < n; ++i) {
            const double X = source[i].x - c.x;
            const double Y = source[i].y - c.y;
            const double Z = source[i].z - c.z;
            design.row(3 * i) << 1, 0, 0, 0, -Z, Y, X;
            design.row(3 * i + 1) << 0, 1, 0, Z, 0, -X, Y;
            design.row(3 * i + 2) << 0, 0, 1, -Y, X, 0, Z;
            observations(3 * i) = target[i].x - source[i].x;
            observations(3 * i + 1) = target[i].y - source[i].y;
            observations(3 * i + 2) = target[i].z - source[i].z;
        }
        Eigen::VectorXd s;
        if (!SolveWellConditioned(design, 3, Spread(n, source, true), observations, s)) return false;
        const double Rx = s(3), Ry = s(4), Rz = s(5), m = s(6);
        out[0] = s(0) - Rz * c.y + Ry * c.z - m * c.x;
        out[1] = s(1) + Rz * c.x - Rx * c.z - m * c.y;
        out[2] = s(2) - Ry * c.x + Rx * c.y - m * c.z;
        out[3] = Rx;
        out[4] = Ry;
        out[5] = Rz;
        out[6] = m;
        for (double v : out)
            if (!std::isfinite(v)) return false;
        return true;
    } catch (const std::exception&) { // only allocation can fail here
        return false;
    }
}

} // namespace

void FitFourParameters(TRANSFORM_PARAMS& out, int n, const TransformPoint* source, const TransformPoint* target) {
    out = {};
    if (n < 2 || source == nullptr || target == nullptr || !AllFinite(n, source, target)) return;
    if (!WellSpread(n, source, false) || !WellSpread(n, target, false)) return;
    try {
        const TransformPoint c = Centroid(n, source);
        Eigen::MatrixXd design(2 * n, 4);
        Eigen::VectorXd observations(2 * n);
        for (int i = 0; i < n; ++i) {
            const double x = source[i].x - c.x;
            const double y = source[i].y - c.y;
            design.row(2 * i) << 1, 0, x, -y;
            design.row(2 * i + 1) << 0, 1, y, x;
            observations(2 * i) = target[i].x - source[i].x;
            observations(2 * i + 1) = target[i].y - source[i].y;
        }
        Eigen::VectorXd s;
        if (!SolveWellConditioned(design, 2, Spread(n, source, false), observations, s)) return;
        const double p = 1.0 + s(2);
        const double q = s(3);
        const double Tx = s(0) - s(2) * c.x + q * c.y;
        const double Ty = s(1) - q * c.x - s(2) * c.y;
        // The scale is the length of (p, q): q / sin(theta) takes it from two rounding-sized numbers
        // when the turn is near 180 degrees.
        const double scale = std::hypot(p, q);
        const double theta = std::atan2(q, p);
        if (!std::isfinite(Tx) || !std::isfinite(Ty) || !std::isfinite(scale)) return;
        out.Tx = Tx;
        out.Ty = Ty;
        out.Rx = theta;
        out.scale = scale;
        out.model = kTransformFourParameters;
    } catch (const std::exception&) { // only allocation can fail here
        out = {};
    }
}

void ApplyFourParameters(double Tx, double Ty, double theta, double scale, double x, double y, double& xOut,
                         double& yOut) {
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    xOut = (c * x - s * y) * scale + Tx;
    yOut = (s * x + c * y) * scale + Ty;
}

bool FitSevenParameters(TRANSFORM_PARAMS& out, int n, const TransformPoint* source, const TransformPoint* target) {
    SevenParameterSolution s{};
    if (!SolveSeven(n, source, target, s)) return false;
    out = {};
    out.Tx = s[0];
    out.Ty = s[1];
    out.Tz = s[2];
    out.Rx = s[3];
    out.Ry = s[4];
    out.Rz = s[5];
    out.scale = 1.0 + s[6];
    out.model = kTransformSevenParameters;
    return true;
}

bool SolveSevenParameters(std::span<const TransformPoint> source, std::span<const TransformPoint> target,
                          SevenParameterSolution& out) {
    if (source.size() != target.size() || source.size() > static_cast<size_t>(INT32_MAX / 3)) return false;
    SevenParameterSolution s{};
    if (!SolveSeven(static_cast<int>(source.size()), source.data(), target.data(), s)) return false;
    out = s;
    return true;
}

void ApplySevenParameters(const TRANSFORM_PARAMS& params, double X, double Y, double Z, double& XOut,
                          double& YOut, double& ZOut) {
    const double k = params.scale;
    XOut = k * X + params.Tx + params.Rz * Y - params.Ry * Z;
    YOut = k * Y + params.Ty - params.Rz * X + params.Rx * Z;
    ZOut = k * Z + params.Tz + params.Ry * X - params.Rx * Y;
}

void FitHeight(HEIGHT_FIT& out, int n, const TransformPoint* source, const TransformPoint* target) {
    out = {};
    if (n <= 0 || source == nullptr || target == nullptr || !AllFinite(n, source, target)) return;
    double meanDifference = 0.0;
    for (int i = 0; i < n; ++i) meanDifference += target[i].z - source[i].z;
    meanDifference /= n;
    if (!std::isfinite(meanDifference)) return;
    out.model = kHeightFixedDifference;
    out.dh = meanDifference;
    // Points (nearly) in one place in plan fix no tilt: the mean difference stays.
    if (n < 3 || !WellSpread(n, source, false)) return;
    try {
        const TransformPoint c = Centroid(n, source);
        Eigen::MatrixXd design(n, 3);
        Eigen::VectorXd observations(n);
        for (int i = 0; i < n; ++i) {
            design.row(i) << 1, source[i].x - c.x, source[i].y - c.y;
            observations(i) = target[i].z - source[i].z;
        }
        Eigen::VectorXd s;
        // Points (nearly) on one line in plan leave the tilt across it free: the mean difference stays.
        if (!SolveWellConditioned(design, 1, Spread(n, source, false), observations, s)) return;
        out.model = kHeightPlaneFit;
        out.dh = s(0);
        out.baseX = c.x;
        out.baseY = c.y;
        out.a1 = -s(1);
        out.a2 = -s(2);
    } catch (const std::exception&) { // only allocation can fail here
        out = {};
        out.dh = meanDifference;
    }
}

double ApplyHeightFit(const HEIGHT_FIT& fit, double x, double y, double H) {
    const double dx = x - fit.baseX;
    const double dy = y - fit.baseY;
    return H + fit.dh - (fit.a1 * dx + fit.a2 * dy + fit.a3 * dx * dx + fit.a4 * dx * dy + fit.a5 * dy * dy);
}

} // namespace ondrava
