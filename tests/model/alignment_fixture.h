#pragma once
// Routes for the alignment tests, and a reference for their points that shares nothing with the
// model's element walk: the clothoid oracle integrates the curvature of each element in turn from
// element 0's start, taking only the lengths, radii and lateral offsets of the elements.

#include "model/geometry.h"
#include "model/route.h"
#include "tests/model/clothoid_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ondrava::test {

inline JD_POINT Jd(double n, double e, double radius = 0, double spiralIn = 0, double spiralOut = 0,
                   double inStartRadius = 0, double outEndRadius = 0) {
    JD_POINT point{};
    point.N = n;
    point.E = e;
    point.Radius = radius;
    point.SpiralInLength = spiralIn;
    point.SpiralOutLength = spiralOut;
    point.SpiralInStartRadius = inStartRadius;
    point.SpiralOutEndRadius = outEndRadius;
    return point;
}

inline ROAD_ELEMENT Element(double length, double startRadius, double endRadius, double lateralOffset = 0) {
    ROAD_ELEMENT element{};
    element.Length = length;
    element.StartRadius = startRadius;
    element.EndRadius = endRadius;
    element.LateralOffset = lateralOffset;
    return element;
}

inline std::vector<ROAD_ELEMENT> ElementsOf(const CRoute& route) {
    std::vector<ROAD_ELEMENT> elements(route.GetRecordCount(RK_SECTIONS));
    for (int i = 0; i < static_cast<int>(elements.size()); ++i)
        route.GetElement(&elements[i], i);
    return elements;
}

inline std::string NameOf(const char (&name)[13]) {
    return std::string(name, strnlen(name, sizeof name));
}

// Difference of two directions in degrees, in [0, 180].
inline double AngleGap(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// Left and right turns, a partial spiral from A = 300 (stored as -300) into R = 400, a curve without
// spirals, and a virtual point (radius -5) on the straight between two curves; from chainage 500.
inline void AddMixedJdRoute(CRoute& route, double step) {
    JD_POINT origin = Jd(0, 0);
    origin.Mile = 500;
    route.AddRecord(RK_JDS, origin);
    route.AddRecord(RK_JDS, Jd(800, 100, 600, 120, 100));
    route.AddRecord(RK_JDS, Jd(1500, -200, 400, 100, 80, -300, 0));
    route.AddRecord(RK_JDS, Jd(2300, 100, 1000));
    route.AddRecord(RK_JDS, Jd(2800, 300, -5));
    route.AddRecord(RK_JDS, Jd(3300, 500, 700, 150, 150));
    route.AddRecord(RK_JDS, Jd(4200, 200));
    EXPECT_EQ(route.JdToElements(step, 0, -1), 1);
}

// The route's centre line walked by the oracle.
class RouteOracle {
public:
    explicit RouteOracle(const CRoute& route) {
        const std::vector<ROAD_ELEMENT> elements = ElementsOf(route);
        if (elements.empty()) return;
        double x = elements[0].N, y = elements[0].E, azimuth = elements[0].Azimuth;
        double chainage = elements[0].Mile;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const ROAD_ELEMENT& e = elements[i];
            if (i > 0 && e.LateralOffset != 0) {
                const double aside = (azimuth + (e.LateralOffset > 0 ? 90.0 : 270.0)) * kPi / 180;
                x += std::fabs(e.LateralOffset) * std::cos(aside);
                y += std::fabs(e.LateralOffset) * std::sin(aside);
            }
            pieces_.push_back({chainage, e.Length, e.StartRadius, e.EndRadius, x, y, azimuth});
            const OraclePoint end = CurveOracle(e.Length, e.StartRadius, e.EndRadius, e.Length, x, y, azimuth);
            x = end.x;
            y = end.y;
            azimuth = end.azimuth;
            chainage += e.Length;
        }
    }

    // The point at a chainage; before the start and beyond the end along the end tangents.
    OraclePoint At(double chainage) const {
        std::size_t i = 0;
        while (i + 1 < pieces_.size() && chainage >= pieces_[i + 1].start)
            ++i;
        const Piece& p = pieces_[i];
        return CurveOracle(p.length, p.startRadius, p.endRadius, chainage - p.start, p.x, p.y, p.azimuth);
    }

    // Where element i starts, by the oracle.
    OraclePoint Start(std::size_t i) const { return {pieces_[i].x, pieces_[i].y, pieces_[i].azimuth}; }

private:
    struct Piece {
        double start, length, startRadius, endRadius, x, y, azimuth;
    };
    std::vector<Piece> pieces_;
};

} // namespace ondrava::test
