/*
 * Turns a list of true points into two inputs that can be compared: an engine ready to adjust and
 * a reference solution computed on its own. A case goes through Observe once, and the resulting
 * observations are handed to both BuildEngine and SolveByGaussNewton, so that both work from the
 * same numbers. Points are referred to by their index in the case throughout, and the observation
 * vectors run parallel to the case's sets, distances and azimuths. Coordinates travel as one flat
 * vector of X, Y pairs in point order, the layout TrueCoordinates produces and the solver expects
 * as its start.
 */
#pragma once
// Plane networks for the tests: points with true coordinates, the observations a network makes of
// them (exact, or with chosen errors), the engine filled from them, and an independent Gauss-Newton
// solution of the same least-squares problem written with Eigen.

#include "adjust/plane_adjust.h"

#include <Eigen/Dense>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ondrava::test {

// Seconds of arc in one radian (648000 / pi). Dividing seconds by it gives radians; multiplying
// radians by it gives seconds.
inline constexpr double kRho = 206264.80624709636;
inline constexpr double kPiValue = 3.141592653589793;

struct TruePoint {
    std::string name; // GBK
    double x = 0.0;
    double y = 0.0;
};

struct PlaneCase {
    std::vector<TruePoint> points; // the first `known` are known points
    int known = 2;
    // Each set: station and its targets in observation order.
    std::vector<std::pair<int, std::vector<int>>> sets;
    // From and to, as indices into points; the azimuths below use the same form.
    std::vector<std::pair<int, int>> distances;
    std::vector<std::pair<int, int>> azimuths;
    double sigmaDirection = 1.0; // seconds
    double sigmaAzimuth = 1.0;   // seconds
    // Constant part a of the distance sigma a + b * D. With these defaults a 500 m distance gets
    // 0.002 + 0.000002 * 500 = 0.003 m.
    double distanceA = 0.002;    // m
    double distanceB = 2e-6;
};

inline PlaneCase MakeCase(std::vector<TruePoint> points, int known,
                          std::vector<std::pair<int, std::vector<int>>> sets,
                          std::vector<std::pair<int, int>> distances = {}, std::vector<std::pair<int, int>> azimuths = {}) {
    PlaneCase c;
    c.points = std::move(points);
    c.known = known;
    c.sets = std::move(sets);
    c.distances = std::move(distances);
    c.azimuths = std::move(azimuths);
    return c;
}

// Azimuth counted from the X axis towards Y, which is why the Y difference comes first in atan2.
// Negative results are moved up by a full turn: a target at dx = 0, dy = -1 gives -pi/2 and is
// returned as 3 pi/2.
inline double TrueAzimuth(const PlaneCase& c, int from, int to) {
    double a = std::atan2(c.points[to].y - c.points[from].y, c.points[to].x - c.points[from].x);
    return a < 0.0 ? a + 2.0 * kPiValue : a;
}

inline double TrueDistance(const PlaneCase& c, int from, int to) {
    return std::hypot(c.points[to].x - c.points[from].x, c.points[to].y - c.points[from].y);
}

// The observations of a case: readings reduced to each set's first direction, distances, azimuths.
// `errors` adds, in order, seconds to each direction, metres to each distance, seconds to each
// azimuth (missing entries add nothing).
struct PlaneObservations {
    std::vector<std::vector<double>> readings; // radians, per set
    std::vector<double> distances;
    std::vector<double> azimuths; // radians
};

// One error is consumed per observation: first the directions of all sets, then distances, then
// azimuths. To disturb just the first distance of a case with two sets of two directions, pass
// four zeros and then the error.
inline PlaneObservations Observe(const PlaneCase& c, const std::vector<double>& errors = {}) {
    PlaneObservations o;
    std::size_t e = 0;
    auto next = [&] { return e < errors.size() ? errors[e++] : (++e, 0.0); };
    for (const auto& [station, targets] : c.sets) {
        std::vector<double> set;
        double zero = 0.0;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const double direction = TrueAzimuth(c, station, targets[i]) + next() / kRho;
            // The error of the first direction goes into the zero as well. The first reading
            // therefore stays exactly 0, and that error appears with opposite sign in the other
            // readings of the set.
            if (i == 0) zero = direction;
            double reading = direction - zero;
            // A set may cross the X axis: with the zero at 350 degrees, a direction of 10 gives
            // -340, stored as 20.
            if (reading < 0.0) reading += 2.0 * kPiValue;
            set.push_back(reading);
        }
        o.readings.push_back(set);
    }
    for (const auto& [from, to] : c.distances)
        o.distances.push_back(TrueDistance(c, from, to) + next());
    for (const auto& [from, to] : c.azimuths) {
        double azimuth = TrueAzimuth(c, from, to) + next() / kRho;
        // A negative error on an azimuth near 0 would otherwise leave a value below the range.
        if (azimuth < 0.0) azimuth += 2.0 * kPiValue;
        o.azimuths.push_back(azimuth);
    }
    return o;
}

// The engine filled with the case's observations; names entered in point order.
inline CPlaneAdjust BuildEngine(const PlaneCase& c, const PlaneObservations& o) {
    CPlaneAdjust engine;
    engine.ClearPoints();
    // Sets, distances and azimuths further down pass case indices to the engine, so the points
    // have to be entered in this order and under distinct names.
    for (const TruePoint& p : c.points)
        engine.FindOrAddPoint(p.name);
    // Size takes the total number of directions over all sets, so they are counted before anything
    // is added.
    int directions = 0;
    for (const auto& set : c.sets)
        directions += static_cast<int>(set.second.size());
    engine.Size(static_cast<int>(c.sets.size()), directions, static_cast<int>(c.distances.size()),
                static_cast<int>(c.azimuths.size()));
    engine.SetKnownCount(c.known);
    engine.SetPrecisions(c.sigmaDirection, c.sigmaAzimuth, c.distanceA, c.distanceB);
    // Coordinates are given for the known points alone; the unknown ones are left for the engine
    // to find.
    for (int i = 0; i < c.known; ++i)
        engine.SetCoordinates(i, c.points[i].x, c.points[i].y);
    for (std::size_t h = 0; h < c.sets.size(); ++h) {
        // AddDirection has no set argument, so the directions of a set must follow directly after
        // its AddSet.
        engine.AddSet(c.sets[h].first);
        for (std::size_t i = 0; i < c.sets[h].second.size(); ++i)
            engine.AddDirection(c.sets[h].second[i], o.readings[h][i]);
    }
    for (std::size_t i = 0; i < c.distances.size(); ++i)
        engine.AddDistance(c.distances[i].first, c.distances[i].second, o.distances[i]);
    for (std::size_t i = 0; i < c.azimuths.size(); ++i)
        engine.AddAzimuth(c.azimuths[i].first, c.azimuths[i].second, o.azimuths[i]);
    return engine;
}

// Brings an angle difference into (-pi, pi], so that two directions on either side of zero differ
// by a little and not by almost a full turn. 3.5 pi becomes 1.5 pi through fmod and then -0.5 pi;
// -pi itself becomes pi.
inline double Wrap(double a) {
    a = std::fmod(a, 2.0 * kPiValue);
    if (a > kPiValue) a -= 2.0 * kPiValue;
    if (a <= -kPiValue) a += 2.0 * kPiValue;
    return a;
}

// Least squares by Gauss-Newton with the known points held fixed (not as heavy pseudo-observations):
// unknowns X, Y of every unknown point and an orientation (radians) per set; residuals of angles
// wrapped into (-pi, pi]. Weights: directions 1/sigma^2 (seconds), distances 1/((a + bD)^2 + 1e-15),
// azimuths 1/(sigma^2 + 1e-15), all with residuals in seconds and metres.
struct OracleSolution {
    std::vector<double> xy; // all points
    // Stays 0 when there are no redundant observations, which makes mx and my 0 too.
    double sigma0 = 0.0;
    std::vector<double> mx, my; // mm, unknown points (index - known)
};

// The start vector holds X, Y for all points. Its known points must already carry their final
// values, since corrections are applied to the unknown points alone. Each set needs at least one
// target, and the case at least one unknown point.
inline OracleSolution SolveByGaussNewton(const PlaneCase& c, const PlaneObservations& o, std::vector<double> start) {
    const int n = static_cast<int>(c.points.size());
    const int unknownPoints = n - c.known;
    const int sets = static_cast<int>(c.sets.size());
    const int u = 2 * unknownPoints + sets;
    std::vector<double> xy = std::move(start);
    std::vector<double> orientation(sets, 0.0);
    // First of a point's two columns in the design matrix, or -1 for a known point, which has
    // none. With two known points, point 3 gets columns 2 and 3; the set orientations follow after
    // the last point.
    auto column = [&](int point) { return point < c.known ? -1 : 2 * (point - c.known); };
    for (int h = 0; h < sets; ++h) {
        const auto& [station, targets] = c.sets[h];
        // First orientation taken from the first target in the start coordinates. It need not lie
        // in any fixed range, because the residuals are wrapped.
        orientation[h] = std::atan2(xy[2 * targets[0] + 1] - xy[2 * station + 1], xy[2 * targets[0]] - xy[2 * station]) -
                         o.readings[h][0];
    }
    Eigen::MatrixXd n_matrix;
    double vtpv = 0.0;
    int rows = 0;
    for (int iteration = 0; iteration < 50; ++iteration) {
        std::vector<Eigen::VectorXd> a_rows;
        std::vector<double> l, p;
        // Adds the derivatives of an azimuth to the row, in seconds per metre, and returns the
        // azimuth in radians. The two ends have opposite signs. For dx = 100, dy = 0, moving the
        // target 1 m in Y counts 206264.8 * 100 / 10000 = 2062.6 seconds. The points must not
        // coincide, as s2 is a divisor.
        auto azimuthRow = [&](int from, int to, Eigen::VectorXd& row) {
            const double dx = xy[2 * to] - xy[2 * from], dy = xy[2 * to + 1] - xy[2 * from + 1];
            const double s2 = dx * dx + dy * dy;
            if (column(from) >= 0) row(column(from)) += kRho * dy / s2, row(column(from) + 1) -= kRho * dx / s2;
            if (column(to) >= 0) row(column(to)) -= kRho * dy / s2, row(column(to) + 1) += kRho * dx / s2;
            return std::atan2(dy, dx);
        };
        for (int h = 0; h < sets; ++h) {
            const auto& [station, targets] = c.sets[h];
            for (std::size_t i = 0; i < targets.size(); ++i) {
                Eigen::VectorXd row = Eigen::VectorXd::Zero(u);
                const double azimuth = azimuthRow(station, targets[i], row);
                // The orientation is subtracted in the residual and kept in radians, hence the
                // sign and the factor to seconds.
                row(2 * unknownPoints + h) = -kRho;
                a_rows.push_back(row);
                l.push_back(Wrap(azimuth - orientation[h] - o.readings[h][i]) * kRho);
                p.push_back(1.0 / (c.sigmaDirection * c.sigmaDirection));
            }
        }
        for (std::size_t i = 0; i < c.distances.size(); ++i) {
            const auto [from, to] = c.distances[i];
            const double dx = xy[2 * to] - xy[2 * from], dy = xy[2 * to + 1] - xy[2 * from + 1];
            const double s = std::hypot(dx, dy);
            Eigen::VectorXd row = Eigen::VectorXd::Zero(u);
            if (column(from) >= 0) row(column(from)) -= dx / s, row(column(from) + 1) -= dy / s;
            if (column(to) >= 0) row(column(to)) += dx / s, row(column(to) + 1) += dy / s;
            a_rows.push_back(row);
            l.push_back(s - o.distances[i]);
            // The observed distance is used, not the computed one, so the weight stays the same
            // through the iterations. The small term in the next line keeps it finite when both
            // parts of sigma are 0.
            const double sigma = c.distanceA + c.distanceB * o.distances[i];
            p.push_back(1.0 / (sigma * sigma + 1e-15));
        }
        for (std::size_t i = 0; i < c.azimuths.size(); ++i) {
            const auto [from, to] = c.azimuths[i];
            Eigen::VectorXd row = Eigen::VectorXd::Zero(u);
            const double azimuth = azimuthRow(from, to, row);
            a_rows.push_back(row);
            l.push_back(Wrap(azimuth - o.azimuths[i]) * kRho);
            p.push_back(1.0 / (c.sigmaAzimuth * c.sigmaAzimuth + 1e-15));
        }
        rows = static_cast<int>(a_rows.size());
        Eigen::MatrixXd a(rows, u);
        Eigen::VectorXd lv(rows), pv(rows);
        for (int r = 0; r < rows; ++r) {
            a.row(r) = a_rows[r].transpose();
            lv(r) = l[r];
            pv(r) = p[r];
        }
        // Declared outside the loop because the normal matrix of the last iteration is inverted
        // afterwards for the point errors.
        n_matrix = a.transpose() * pv.asDiagonal() * a;
        // The rows give v = A x + l with l as computed minus observed, so the right side of the
        // normal equations is negative.
        const Eigen::VectorXd x = n_matrix.ldlt().solve(-(a.transpose() * pv.asDiagonal() * lv));
        for (int i = c.known; i < n; ++i) {
            xy[2 * i] += x(column(i));
            xy[2 * i + 1] += x(column(i) + 1);
        }
        for (int h = 0; h < sets; ++h)
            orientation[h] += x(2 * unknownPoints + h);
        // Residuals after the correction, taken from the linear model. Close to convergence x is
        // tiny and they agree with the true residuals.
        const Eigen::VectorXd v = a * x + lv;
        vtpv = v.dot(pv.asDiagonal() * v);
        // Judged by the coordinate corrections in metres; the orientations are in radians and are
        // left out.
        if (x.head(2 * unknownPoints).cwiseAbs().maxCoeff() < 1e-12) break;
    }
    OracleSolution solution;
    solution.xy = xy;
    const int redundancy = rows - u;
    solution.sigma0 = redundancy > 0 ? std::sqrt(vtpv / redundancy) : 0.0;
    const Eigen::MatrixXd q = n_matrix.inverse();
    for (int i = 0; i < unknownPoints; ++i) {
        // Standard deviation from the cofactor on the diagonal, turned from metres into
        // millimetres: sigma0 = 1.5 and a cofactor of 4e-6 give 1000 * 1.5 * 0.002 = 3 mm.
        solution.mx.push_back(1000.0 * solution.sigma0 * std::sqrt(q(2 * i, 2 * i)));
        solution.my.push_back(1000.0 * solution.sigma0 * std::sqrt(q(2 * i + 1, 2 * i + 1)));
    }
    return solution;
}

// Flat X, Y list of all points, known ones included, which can serve as the solver's start or as
// the expected result.
inline std::vector<double> TrueCoordinates(const PlaneCase& c) {
    std::vector<double> xy;
    for (const TruePoint& p : c.points) {
        xy.push_back(p.x);
        xy.push_back(p.y);
    }
    return xy;
}

} // namespace ondrava::test
