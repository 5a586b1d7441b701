/*
 * Computes the point and azimuth at a distance along a line, arc or spiral by numerical
 * integration. CurveOracle turns the two radii into a linear curvature, sums the unit tangent over
 * panels in a frame whose first axis is the start tangent, then rotates by the start azimuth and
 * shifts to the start point. The quadrature rule is built once and reused by later calls.
 */
#include "tests/model/clothoid_oracle.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ondrava::test {
namespace {

using Real = long double;

constexpr int kNodes = 16;
const Real kPiL = 3.141592653589793238462643383279502884L;

struct GaussLegendre {
    std::array<Real, kNodes> node{};
    std::array<Real, kNodes> weight{};
};

// Nodes and weights on [-1, 1], by Newton's method on the Legendre polynomial P16.
GaussLegendre MakeRule() {
    GaussLegendre rule;
    // The roots come in pairs ±x of equal weight, so eight are solved and mirrored: i = 0 fills
    // slots 0 and 15.
    for (int i = 0; i < kNodes / 2; ++i) {
        Real x = std::cos(kPiL * (i + 0.75L) / (kNodes + 0.5L));
        Real derivative = 0;
        for (int iteration = 0; iteration < 100; ++iteration) {
            Real p1 = 1, p2 = 0;
            for (int j = 1; j <= kNodes; ++j) {
                Real p3 = p2;
                p2 = p1;
                p1 = ((2 * j - 1) * x * p2 - (j - 1) * p3) / j;
            }
            derivative = kNodes * (x * p1 - p2) / (x * x - 1);
            Real step = p1 / derivative;
            x -= step;
            // The cap of 100 ends the loop if rounding keeps the step from getting this small.
            if (std::fabs(step) < 1e-19L) break;
        }
        Real w = 2 / ((1 - x * x) * derivative * derivative);
        rule.node[i] = x;
        rule.node[kNodes - 1 - i] = -x;
        rule.weight[i] = rule.weight[kNodes - 1 - i] = w;
    }
    return rule;
}

Real Curvature(double radius) {
    return std::fabs(radius) < 0.001 ? 0 : 1 / static_cast<Real>(radius);
}

Real Reduce(Real degrees) {
    Real r = std::fmod(degrees, static_cast<Real>(360));
    // fmod keeps the sign of its argument, so -90 stays -90 and becomes 270 here.
    if (r < 0) r += 360;
    // A tiny negative remainder plus 360 can round to exactly 360, which has to become 0.
    if (r >= 360) r -= 360;
    return r;
}

} // namespace

OraclePoint CurveOracle(double length, double startRadius, double endRadius, double distance, double x0,
                        double y0, double azimuth0) {
    static const GaussLegendre rule = MakeRule();
    const Real az0 = static_cast<Real>(azimuth0) * kPiL / 180;
    if (distance < 0) {
        return {static_cast<double>(x0 + distance * std::cos(az0)),
                static_cast<double>(y0 + distance * std::sin(az0)), static_cast<double>(Reduce(azimuth0))};
    }
    const Real d = std::min<Real>(distance, length);
    const Real ks = Curvature(startRadius);
    // Needs a length other than zero.
    const Real slope = (Curvature(endRadius) - ks) / length; // dκ/du
    auto heading = [&](Real u) { return ks * u + slope * u * u / 2; };

    const Real turn = (std::fabs(ks) + std::fabs(slope) * d) * d; // bounds the turn over [0, d]
    // Length 100 from a straight to radius 50 gives a bound of 0.02 × 100 = 2 rad, hence about 200
    // panels of 0.5 m, where length alone asks for 100. At d = 0 the minimum of one panel keeps h
    // defined.
    const long panels = std::max<long>(1, static_cast<long>(std::ceil(std::max(d / 1.0L, turn / 0.01L))));
    const Real h = d / panels;
    Real x = 0, y = 0;
    for (long p = 0; p < panels; ++p) {
        const Real middle = (p + 0.5L) * h;
        for (int i = 0; i < kNodes; ++i) {
            const Real theta = heading(middle + h / 2 * rule.node[i]);
            x += rule.weight[i] * std::cos(theta);
            y += rule.weight[i] * std::sin(theta);
        }
    }
    x *= h / 2;
    y *= h / 2;
    const Real azimuth = az0 + heading(d);
    Real north = x0 + x * std::cos(az0) - y * std::sin(az0);
    Real east = y0 + x * std::sin(az0) + y * std::cos(az0);
    // Here d was capped at length, so azimuth is the end tangent.
    if (distance > length) {
        north += (distance - length) * std::cos(azimuth);
        east += (distance - length) * std::sin(azimuth);
    }
    return {static_cast<double>(north), static_cast<double>(east),
            static_cast<double>(Reduce(azimuth * 180 / kPiL))};
}

} // namespace ondrava::test
