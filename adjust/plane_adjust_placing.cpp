// Approximate coordinates of the plane engine: the unknown points are placed by angle intersection,
// polar sights, resection and distance intersection, first in a local frame (its first station at the
// origin) that a similarity carries onto the known points, then directly among the known points.

#include "adjust/plane_adjust.h"

#include "model/geometry.h"
#include "platform/message_sink.h"

#include <cmath>
#include <new>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegree = ondrava::kPi / 180.0;
// Resection sets within this tangent difference of the danger circle are left to other methods.
constexpr double kDangerCircle = 0.1763;

// Stores a position; one that is not finite (from a degenerate figure) leaves the point missing.
bool Place(std::vector<double>& xy, int point, double x, double y) {
    // The bound on X matters as well as finiteness: a finite X at or above kMissingAbove would
    // read back as a missing point although the caller had counted it as placed.
    if (!(std::isfinite(x) && std::isfinite(y) && x < CPlaneAdjust::kMissingAbove)) return false;
    xy[2 * point] = x;
    xy[2 * point + 1] = y;
    return true;
}

// The point at distances da from A and db from B, on the left of B -> A: the side on which a station
// sees A and then B clockwise.
bool Trilaterate(std::vector<double>& xy, int point, int a, int b, double da, double db) {
    // The foot of the perpendicular from the point lies at fraction e of B -> A, and f is the
    // squared height over the squared base. With B (0, 0), A (5, 0), da = 4 and db = 3: o = 25, e
    // = 18 / 50 = 0.36, f = 0.36 - 0.1296 = 0.2304, r = 0.48, and the point is (1.8, -2.4), west
    // of the northward base and so on its left.
    const double dx = xy[2 * a] - xy[2 * b];
    const double dy = xy[2 * a + 1] - xy[2 * b + 1];
    const double o = dx * dx + dy * dy;
    const double e = (o + db * db - da * da) / (2.0 * o);
    const double f = db * db / o - e * e;
    // Negative when the two circles do not meet. Written as a negation so that the NaN from
    // coincident A and B (o = 0) is refused too.
    if (!(f >= 0.0)) return false;
    const double r = std::sqrt(f);
    return Place(xy, point, xy[2 * b] + e * dx + r * dy, xy[2 * b + 1] + e * dy - r * dx);
}

} // namespace

// Public entry that turns a failed allocation into the ordinary result 0, so a caller need not
// catch anything.
int CPlaneAdjust::ComputeApproxCoordinates() {
    try {
        return PlaceApproxCoordinates();
    } catch (const std::bad_alloc&) {
        // Without memory for the local frame no unknown point is placed.
        for (int i = known_; 2 * static_cast<std::size_t>(i) + 1 < xy_.size(); ++i) {
            xy_[2 * i] = kNoCoordinate;
            xy_[2 * i + 1] = kNoCoordinate;
        }
        return 0;
    }
}

// Runs the placing steps from the one needing least (angles only) to those needing distances, and
// returns as soon as no unknown point is missing. Points placed by an unfinished step stay in xy_
// and serve the later ones as fixed points.
int CPlaneAdjust::PlaceApproxCoordinates() {
    const int n = PointCount();
    if (xy_.size() != 2 * static_cast<std::size_t>(n)) return 0;
    // Two known points are the least that fix the shift, rotation and scale of a local frame.
    if (known_ <= 1) {
        ondrava::ShowUtf8Message("已知点少于 2 个", MB_OK);
        return 0;
    }
    // The steps fill only points that are missing, so coordinates left from an earlier run would
    // otherwise be kept as if just computed.
    for (int i = known_; i < n; ++i) {
        xy_[2 * i] = kNoCoordinate;
        xy_[2 * i + 1] = kNoCoordinate;
    }
    std::vector<double> local;
    auto resetLocal = [&] { local.assign(2 * static_cast<std::size_t>(n), kNoCoordinate); };

    // Direction sets: a local frame with the first station at the origin and its first target
    // 1000 m north of it, where angles alone place what they can.
    if (SetCount() > 0 && SetStart(1) > SetStart(0)) {
        resetLocal();
        const int station = setStation_[0], target = dirTarget_[SetStart(0)];
        Place(local, station, 0.0, 0.0);
        // The length is arbitrary: angles do not depend on scale, and the similarity later
        // rescales the frame by the ratio of the distances between two known points.
        Place(local, target, 1000.0, 0.0);
        if (IntersectByAngles(local) > 0) Resection(xy_);
        if (TransformLocalSolution(local) == 0) return 1;
    }

    // With distances the local frame has its true scale.
    if (DistanceCount() > 0) {
        // The frame above has an arbitrary scale; measured distances must not be mixed with its
        // points, so the frame starts empty again.
        resetLocal();
        if (SetCount() > 0 && SetStart(1) > SetStart(0)) {
            const int station = setStation_[0], target = dirTarget_[SetStart(0)];
            const double distance = FindDistance(station, target);
            if (distance < kMissingAbove) {
                Place(local, station, 0.0, 0.0);
                Place(local, target, distance, 0.0);
                PlacePolar(local, false);
            }
        } else if (SetCount() == 0 && DistanceCount() >= 2) {
            const int from = distFrom_[0];
            if (from < known_) {
                Place(local, from, 0.0, 0.0);
                Place(local, distTo_[0], distValue_[0], 0.0);
            } else if (distFrom_[1] == from) {
                const int a = distTo_[0], b = distTo_[1];
                const double between = FindDistance(a, b);
                Place(local, a, 0.0, 0.0);
                if (between < kMissingAbove) Place(local, b, between, 0.0);
            }
            IntersectByDistances(local);
        }
        if (TransformLocalSolution(local) == 0) return 1;
    }

    // Among the known points themselves.
    if (SetCount() > 0) {
        if (IntersectByAngles(xy_) == 0) return 1;
        if (Resection(xy_) == 0) return 1;
    }
    if (DistanceCount() == 0) return 0;
    if (PolarByDirectionAndDistance(xy_) == 0) return 1;
    return IntersectByDistances(xy_) == 0 ? 1 : 0;
}

// Takes shift, rotation and scale from one pair of known points and applies them to each placed
// local point as a polar sight from the first of the pair. Returns the number of unknown points
// still missing, all of them unchanged when no pair is found.
int CPlaneAdjust::TransformLocalSolution(const std::vector<double>& local) {
    const int n = PointCount();
    if (xy_.size() != 2 * static_cast<std::size_t>(n)) return n - known_;
    if (local.size() != xy_.size()) return CountMissing(xy_, known_);
    int first = -1, second = -1;
    // Pairs are tried in the order (0,1), (0,2), (1,2), (0,3) and so on; the outer condition ends
    // the search once the inner loop has found one.
    for (int j = 1; j < known_ && first < 0; ++j)
        for (int i = 0; i < j; ++i)
            if (!Missing(local, i) && !Missing(local, j) && !Missing(xy_, i) && !Missing(xy_, j)) {
                first = i;
                second = j;
                break;
            }
    if (first < 0) return CountMissing(xy_, known_);

    const auto known = ondrava::ComputeDistanceAzimuth(xy_[2 * second] - xy_[2 * first],
                                                       xy_[2 * second + 1] - xy_[2 * first + 1]);
    const auto inLocal = ondrava::ComputeDistanceAzimuth(local[2 * second] - local[2 * first],
                                                         local[2 * second + 1] - local[2 * first + 1]);
    // If the pair is 1000 m apart locally and 500 m apart in the known coordinates, the scale is
    // 0.5. A local distance of 0 gives a scale that is not finite, and Place then refuses the
    // points.
    const double scale = known.distance / inLocal.distance;
    const double rotation = known.azimuth - inLocal.azimuth;
    for (int p = known_; p < n; ++p) {
        if (!Missing(xy_, p) || Missing(local, p)) continue;
        const auto polar =
            ondrava::ComputeDistanceAzimuth(local[2 * p] - local[2 * first], local[2 * p + 1] - local[2 * first + 1]);
        // The azimuths from the geometry helper are in degrees here, unlike the engine's radians.
        // The sum needs no reduction to one turn, since only its sine and cosine are used.
        const double angle = (polar.azimuth + rotation) * kDegree;
        Place(xy_, p, xy_[2 * first] + std::cos(angle) * polar.distance * scale,
              xy_[2 * first + 1] + std::sin(angle) * polar.distance * scale);
    }
    return CountMissing(xy_, known_);
}

// Places a missing station P from two placed targets A and B when both also observed the angle
// between P and the other, so each corner of the triangle is measured. A target without a set of
// its own is not placed by this step.
int CPlaneAdjust::IntersectByAngles(std::vector<double>& xy) const {
    if (xy.size() != 2 * static_cast<std::size_t>(PointCount())) return PointCount();
    // Each sweep but the last must place at least one point, so this bound cannot cut the work
    // short.
    const int sweeps = CountMissing(xy) + 1;
    for (int sweep = 0; sweep < sweeps && CountMissing(xy) > 0; ++sweep) {
        bool placedAny = false;
        for (int h = 0; h < SetCount(); ++h) {
            const int p = setStation_[h];
            if (!Missing(xy, p)) continue;
            bool placed = false;
            for (int k = SetStart(h); k < SetStart(h + 1) && !placed; ++k) {
                const int a = dirTarget_[k];
                if (Missing(xy, a)) continue;
                for (int l = k + 1; l < SetStart(h + 1); ++l) {
                    const int b = dirTarget_[l];
                    if (Missing(xy, b)) continue;
                    // The angles of the triangle at B (from P to A) and at A (from B to P).
                    const double g = GetSetAngle(b, p, a);
                    const double hAngle = GetSetAngle(a, b, p);
                    if (g < 0.0 || hAngle < 0.0) continue;
                    const double gamma = dirValue_[l] - dirValue_[k];
                    const double xa = xy[2 * a], ya = xy[2 * a + 1], xb = xy[2 * b], yb = xy[2 * b + 1];
                    double x, y;
                    // Beyond half a turn P sees B before A clockwise, and the angles at A and B
                    // are then reflex as well. Both sines are negative and their quotient, a ratio
                    // of side lengths, stays positive.
                    if (gamma > ondrava::kPi) {
                        const double ratio = std::sin(g) / std::sin(gamma);
                        x = xa + ((xb - xa) * std::cos(hAngle) - (yb - ya) * std::sin(hAngle)) * ratio;
                        y = ya + ((yb - ya) * std::cos(hAngle) + (xb - xa) * std::sin(hAngle)) * ratio;
                    } else {
                        // Sine rule: BP = AB sin(A) / sin(P), laid off from B along B -> A turned
                        // back by g. With B (0, 0), A (100, 0), g = hAngle = 45 degrees and gamma
                        // = 90 degrees, the ratio is 0.7071 and P is (50, -50).
                        const double ratio = std::sin(hAngle) / std::sin(gamma);
                        x = xb + ((xa - xb) * std::cos(g) + (ya - yb) * std::sin(g)) * ratio;
                        y = yb + ((ya - yb) * std::cos(g) - (xa - xb) * std::sin(g)) * ratio;
                    }
                    // Equal readings make gamma 0 and the position not finite; the search then
                    // goes on with the next target B.
                    if (Place(xy, p, x, y)) {
                        placed = placedAny = true;
                        break;
                    }
                }
            }
        }
        // A sweep that places nothing leaves everything as it was: the next would too.
        if (!placedAny) break;
    }
    return CountMissing(xy);
}

int CPlaneAdjust::PolarByDirectionAndDistance(std::vector<double>& xy) const {
    return PlacePolar(xy, true);
}

// Orients each set at a placed station by one of its directions with a known azimuth, then places
// the missing targets of the set that have a measured distance. New points count at once, so a
// traverse can advance several legs in one sweep if its sets are in order.
int CPlaneAdjust::PlacePolar(std::vector<double>& xy, bool useObservedAzimuths) const {
    if (xy.size() != 2 * static_cast<std::size_t>(PointCount())) return PointCount();
    const int sweeps = PointCount();
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        if (CountMissing(xy) == 0) return 0;
        bool placedAny = false;
        for (int h = 0; h < SetCount(); ++h) {
            const int s = setStation_[h];
            if (Missing(xy, s)) continue;
            for (int k = SetStart(h); k < SetStart(h + 1); ++k) {
                const int tk = dirTarget_[k];
                if (tk == s) continue;
                double azimuth;
                if (!Missing(xy, tk)) {
                    azimuth = GetPointArrayAzimuth(xy.data(), s, tk);
                } else if (useObservedAzimuths && ObservedAzimuth(s, tk, &azimuth)) {
                } else if (useObservedAzimuths && ObservedAzimuth(tk, s, &azimuth)) {
                    azimuth += ondrava::kPi;
                    if (azimuth >= kTwoPi) azimuth -= kTwoPi;
                } else {
                    continue;
                }
                for (int l = SetStart(h); l < SetStart(h + 1); ++l) {
                    const int tl = dirTarget_[l];
                    if (!Missing(xy, tl)) continue;
                    const double distance = FindDistance(s, tl);
                    if (!(distance < kMissingAbove)) continue;
                    // The difference of the readings turns the known azimuth onto the other
                    // target: azimuth 100 degrees, readings 30 and 80 degrees, give 150 degrees.
                    // With l = k it is the observed azimuth itself, which places a missing target
                    // sighted by azimuth and distance.
                    const double angle = azimuth + dirValue_[l] - dirValue_[k];
                    if (Place(xy, tl, xy[2 * s] + std::cos(angle) * distance,
                              xy[2 * s + 1] + std::sin(angle) * distance)) {
                        placedAny = true;
                        if (CountMissing(xy) == 0) return 0;
                    }
                }
            }
        }
        if (!placedAny) break;
    }
    return CountMissing(xy);
}

// Places a missing station from its own directions to three placed points, as the weighted mean of
// those points; the targets need no sets. Only the first usable three are tried in a sweep, but a
// later sweep may pick others once more targets are placed.
int CPlaneAdjust::Resection(std::vector<double>& xy) const {
    if (xy.size() != 2 * static_cast<std::size_t>(PointCount())) return PointCount();
    const int sweeps = PointCount();
    for (int sweep = 0; sweep < sweeps && CountMissing(xy) > 0; ++sweep) {
        bool placedAny = false;
        for (int h = 0; h < SetCount(); ++h) {
            const int p = setStation_[h];
            if (!Missing(xy, p)) continue;
            // The first three directions of the set to distinct placed points.
            int pick[3], count = 0;
            for (int i = SetStart(h); i < SetStart(h + 1) && count < 3; ++i) {
                const int t = dirTarget_[i];
                if (t == p || Missing(xy, t)) continue;
                bool repeated = false;
                for (int j = 0; j < count; ++j)
                    repeated = repeated || dirTarget_[pick[j]] == t;
                // A repeated target would add no third sight and would leave a triangle side of
                // zero length.
                if (!repeated) pick[count++] = i;
            }
            if (count < 3) continue;
            const int a = dirTarget_[pick[0]], b = dirTarget_[pick[1]], c = dirTarget_[pick[2]];
            const double la = dirValue_[pick[0]], lb = dirValue_[pick[1]], lc = dirValue_[pick[2]];
            const double ab = GetPointArrayAzimuth(xy.data(), a, b);
            const double bc = GetPointArrayAzimuth(xy.data(), b, c);
            const double ca = GetPointArrayAzimuth(xy.data(), c, a);
            // ta, tb and tc are tangents of the triangle's angles at A, B and C; t1, t2 and t3
            // those of the angles at P over the opposite sides. All must be taken in the same
            // sense of rotation, so the order of the subtractions matters.
            const double ta = std::tan(ca + ondrava::kPi - ab);
            const double tb = std::tan(ab + ondrava::kPi - bc);
            const double tc = std::tan(bc + ondrava::kPi - ca);
            const double t1 = std::tan(lc - lb), t2 = std::tan(la - lc), t3 = std::tan(lb - la);
            // Near the danger circle the weights below explode.
            if (std::fabs(ta - t1) < kDangerCircle || std::fabs(tb - t2) < kDangerCircle ||
                std::fabs(tc - t3) < kDangerCircle)
                continue;
            // Each weight equals 1 / (cot of the triangle angle - cot of the angle at P). For P in
            // the centre of a clockwise equilateral triangle, ta = 1.732 and t1 = -1.732 give
            // 0.866 for each weight, and the mean is the centroid.
            const double pa = t1 * ta / (t1 - ta), pb = t2 * tb / (t2 - tb), pc = t3 * tc / (t3 - tc);
            const double sum = pa + pb + pc;
            if (Place(xy, p, (pa * xy[2 * a] + pb * xy[2 * b] + pc * xy[2 * c]) / sum,
                      (pa * xy[2 * a + 1] + pb * xy[2 * b + 1] + pc * xy[2 * c + 1]) / sum))
                placedAny = true;
        }
        if (!placedAny) break;
    }
    return CountMissing(xy);
}

// Relies on the order of the observations: each pair of neighbours in a run is taken as clockwise,
// which decides between the two intersections of the circles. Reordering the distances could
// mirror points.
int CPlaneAdjust::IntersectByDistances(std::vector<double>& xy) const {
    if (xy.size() != 2 * static_cast<std::size_t>(PointCount())) return PointCount();
    const int sweeps = PointCount();
    const int count = DistanceCount();
    for (int sweep = 0; sweep < sweeps && CountMissing(xy) > 0; ++sweep) {
        bool placedAny = false;
        // Runs of consecutive distances from one point, in the order they were observed (clockwise).
        for (int first = 0, end = 0; first < count; first = end) {
            const int from = distFrom_[first];
            end = first + 1;
            while (end < count && distFrom_[end] == from)
                ++end;
            if (Missing(xy, from)) {
                for (int k = first; k + 1 < end; ++k) {
                    const int a = distTo_[k], b = distTo_[k + 1];
                    if (Missing(xy, a) || Missing(xy, b)) continue;
                    // The station sees a and then b clockwise, the order Trilaterate expects; the
                    // first pair that gives a position is enough.
                    if (Trilaterate(xy, from, a, b, distValue_[k], distValue_[k + 1])) {
                        placedAny = true;
                        break;
                    }
                }
                continue;
            }
            // A placed station places a target from the station and a placed neighbour in the run.
            for (int k = first; k + 1 < end; ++k) {
                const int a = distTo_[k], b = distTo_[k + 1];
                if (!Missing(xy, a) && Missing(xy, b)) {
                    const double between = FindDistance(a, b);
                    // The triangle (from, a, b) is turned cyclically to (b, from, a), and below to
                    // (a, b, from). This keeps its sense, so the new point falls on the correct
                    // side; swapping two arguments would mirror it.
                    if (between < kMissingAbove && Trilaterate(xy, b, from, a, distValue_[k + 1], between))
                        placedAny = true;
                } else if (Missing(xy, a) && !Missing(xy, b)) {
                    const double between = FindDistance(a, b);
                    if (between < kMissingAbove && Trilaterate(xy, a, b, from, between, distValue_[k]))
                        placedAny = true;
                }
            }
        }
        if (!placedAny) break;
    }
    return CountMissing(xy);
}
