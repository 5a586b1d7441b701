// The forward computation on long routes against the rule stated element by element.

#include "model/alignment.h"
#include "model/alignment_math.h"
#include "model/geometry.h"
#include "model/route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "tests/model/alignment_fixture.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

// About 250 curves of spiral, arc and spiral (radii 300 to 2000 m, spirals 60 to 200 m) turning
// either way in turn, with straights between them: some 1000 elements.
void AddLongRoute(CRoute& route, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> radius(300, 2000), spiral(60, 200), turn(10, 40), straight(50, 300);
    struct Curve {
        double radius = 0, spiral = 0, alpha = 0, tangent = 0;
    };
    std::vector<Curve> curves(252);
    for (std::size_t i = 1; i + 1 < curves.size(); ++i) {
        Curve& c = curves[i];
        c.radius = radius(random);
        c.spiral = spiral(random);
        c.alpha = std::max(turn(random), c.spiral / c.radius * 180 / kPi + 5) * (i % 2 ? 1 : -1);
        c.tangent = c.radius * std::tan(std::fabs(c.alpha) / 2 * kPi / 180) + c.spiral;
    }
    double x = 0, y = 0, azimuth = 20;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        route.AddRecord(RK_JDS, Jd(x, y, curves[i].radius, curves[i].spiral, curves[i].spiral));
        if (i + 1 == curves.size()) break;
        azimuth += curves[i].alpha;
        const double d = curves[i].tangent + curves[i + 1].tangent + straight(random);
        x += d * std::cos(azimuth * kPi / 180);
        y += d * std::sin(azimuth * kPi / 180);
    }
    EXPECT_EQ(route.JdToElements(0.001, 0, -1), 1);
}

// Elements with a gap and one of no length; with `overlap`, a last one that starts before the one
// before ends, so that no chainage buckets are kept.
void AddUnevenElements(CRoute& route, bool overlap) {
    auto placed = [&route](double n, double e, double azimuth, double chainage, double length, double rs,
                           double re) {
        ROAD_ELEMENT element = Element(length, rs, re);
        element.N = n;
        element.E = e;
        element.Azimuth = azimuth;
        element.Mile = chainage;
        route.AddRecord(RK_SECTIONS, element);
    };
    placed(0, 0, 10, 100, 80, 0, 0);
    placed(80, 14, 10, 180, 0, 0, 0);
    placed(80, 14, 10, 180, 120, 0, 400);
    placed(190, 60, 27, 300, 90, 400, 400);
    placed(260, 110, 40, 400, 60, -500, 0); // a gap of 10 before it
    placed(300, 150, 45, overlap ? 450 : 460, 70, 0, -600);
}

// Random elements in chainage order: lengths from none and a tenth of a millimetre up to 300 m, now
// and then a gap before one, any mix of lines, arcs and spirals, named in turn. Far from chainage 0
// the chainage buckets round where an element starts; short elements put several starts into one
// bucket.
void AddRandomElements(CRoute& route, unsigned seed, double firstChainage) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1), coordinate(-5000, 5000);
    const double lengths[] = {0, 0.0001, 0.0009, 0.0011, 0.5, 3};
    const double radii[] = {0, 0, 250, -400, 1500, -90};
    double chainage = firstChainage;
    for (int i = 0; i < 400; ++i) {
        const double pick = unit(random);
        const double length = pick < 0.3 ? lengths[random() % std::size(lengths)] : 5 + 295 * unit(random);
        ROAD_ELEMENT element =
            Element(length, radii[random() % std::size(radii)], radii[random() % std::size(radii)]);
        element.N = coordinate(random);
        element.E = coordinate(random);
        element.Azimuth = 720 * unit(random) - 180;
        if (unit(random) < 0.1) chainage += unit(random) < 0.5 ? 0.0005 : 40 * unit(random);
        element.Mile = chainage;
        std::snprintf(element.Name, sizeof element.Name, "E%d", i);
        std::snprintf(element.Text, sizeof element.Text, "T%d", i);
        route.AddRecord(RK_SECTIONS, element);
        chainage += length;
    }
}

// The forward rule as the route states it, element by element: the element by bisection of the
// element chainages (element 0 up to its end, also before the start; the last from its start on);
// its point along the curve; the start name of the element a chainage falls on within 0.001, or
// "ZD" exactly at the route's end; then the point moved aside.
int ForwardByElements(const std::vector<ROAD_ELEMENT>& elements, COORDINATE* out, double offset, double angle,
                      double chainage, double tolerance) {
    *out = COORDINATE{};
    const int count = static_cast<int>(elements.size());
    if (count == 0 || std::isnan(chainage)) return -1;
    auto end = [&](int i) { return elements[i].Mile + elements[i].Length; };
    int j = -1;
    if (end(0) >= chainage - kLengthTolerance) {
        j = 0;
    } else if (elements[count - 1].Mile <= chainage) {
        j = count - 1;
    } else {
        for (int low = 0, high = count - 1; low <= high && j < 0;) {
            const int middle = low + (high - low) / 2;
            if (chainage < elements[middle].Mile) {
                high = middle - 1;
            } else if (chainage > end(middle)) {
                low = middle + 1;
            } else {
                j = middle;
            }
        }
        if (j < 0) return -1;
    }
    const ROAD_ELEMENT& e = elements[j];
    const double distance = chainage - e.Mile;
    if (j == 0 && distance < 0) { // back along the start tangent, however little
        const double azimuth = alignment::ReduceAzimuth(e.Azimuth);
        const PlanePoint back = DistanceAzimuthToDelta(distance, azimuth);
        out->X = e.N + back.x;
        out->Y = e.E + back.y;
        out->Z = azimuth;
    } else {
        const CurvePoint p =
            ComputeCurvePoint(e.Length, e.StartRadius, e.EndRadius, distance, tolerance, e.N, e.E, e.Azimuth);
        out->X = p.x;
        out->Y = p.y;
        out->Z = p.angle;
        if (std::fabs(distance) < kLengthTolerance) std::memcpy(out->Text, e.Text, sizeof out->Text);
    }
    if (std::fabs(distance) < kLengthTolerance) {
        std::memcpy(out->Name, e.Name, sizeof out->Name);
    } else if (j + 1 < count && std::fabs(chainage - elements[j + 1].Mile) < kLengthTolerance) {
        std::memcpy(out->Name, elements[j + 1].Name, sizeof out->Name);
    } else if (chainage == end(count - 1)) {
        std::memcpy(out->Name, "ZD", 3);
    }
    out->Name[sizeof out->Name - 1] = '\0';
    if (std::fabs(offset) > kLengthTolerance) {
        if (angle < 0.0) {
            angle += 360.0;
        } else if (angle > 360.0) {
            angle -= 360.0;
        }
        if (offset < 0.0 && angle < 180.0) angle += 180.0;
        const PlanePoint aside = DistanceAzimuthToDelta(std::fabs(offset), out->Z + angle);
        out->X = out->X + aside.x;
        out->Y = out->Y + aside.y;
    }
    return j;
}

TEST(Forward, EveryPointAsTheRuleElementByElement) {
    CRoute longRoute(nullptr), mixed(nullptr), uneven(nullptr), overlapping(nullptr), nearZero(nullptr),
        farOut(nullptr);
    AddLongRoute(longRoute, 2024);
    AddMixedJdRoute(mixed, 0.001);
    AddUnevenElements(uneven, false);
    AddUnevenElements(overlapping, true);
    AddRandomElements(nearZero, 5, -200);
    AddRandomElements(farOut, 6, 1234567.891);
    ASSERT_GT(longRoute.GetRecordCount(RK_SECTIONS), 900);
    // Broken chains leave the continuous chainage alone: the stations of a repeated zone, read on
    // either pass, give chainages inside the route like any other.
    longRoute.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{20000, 19900});
    longRoute.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{40000, 40150});
    const struct {
        double offset, angle;
    } asides[] = {{0, 0}, {0, 90}, {7.5, 90}, {-7.5, 90}, {12, 270}, {3, -30}, {4, 400}, {0.0009, 45}};
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    std::mt19937 random(7);
    for (CRoute* route : {&longRoute, &mixed, &uneven, &overlapping, &nearZero, &farOut}) {
        const std::vector<ROAD_ELEMENT> elements = ElementsOf(*route);
        const double start = route->GetStartChainage(), end = route->GetEndChainage();
        // Random chainages, and every element's start and end with what lies just either side.
        std::vector<double> chainages = {end, std::numeric_limits<double>::quiet_NaN(), kInfinity,
                                         -kInfinity};
        std::uniform_real_distribution<double> along(start - 50, end + 50);
        for (int i = 0; i < 4000; ++i)
            chainages.push_back(along(random));
        for (const ROAD_ELEMENT& e : elements) {
            for (const double at : {e.Mile, e.Mile + e.Length}) {
                for (const double near : {0.0, -0.0011, -0.0009, 0.0004, 0.0011})
                    chainages.push_back(at + near);
                chainages.push_back(std::nextafter(at, -kInfinity));
                chainages.push_back(std::nextafter(at, kInfinity));
            }
        }
        for (const char* station : {"K19+900", "+K19+900", "K19+950", "+K19+950", "K19+999.9995", "+K20+000"})
            chainages.push_back(route->ParseChainage(station));
        for (std::size_t i = 0; i < chainages.size(); ++i) {
            const auto& aside = asides[i % std::size(asides)];
            for (const double tolerance : {0.001, 1e-6}) {
                COORDINATE got, expected;
                std::memset(&got, 0x55, sizeof got);
                const int a = route->ComputeCoordinate(&got, aside.offset, aside.angle, chainages[i], tolerance);
                const int b = ForwardByElements(elements, &expected, aside.offset, aside.angle, chainages[i], tolerance);
                ASSERT_EQ(a, b) << chainages[i];
                ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                    << chainages[i] << " " << aside.offset << " " << aside.angle << ": " << double{got.X} << " "
                    << double{expected.X} << ", " << double{got.Y} << " " << double{expected.Y} << ", "
                    << NameOf(got.Name) << " " << NameOf(expected.Name);
            }
        }
    }
}

// The usual cases of a curve's point, kept inline for the forward computation, give every bit the
// whole rule gives: lines, arcs, clothoids and integrated spirals, at both ends and just past them.
TEST(Forward, InlinedCurvePointsAsTheWholeRule) {
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(0, 1);
    const double radii[] = {0, 0.0005, 60, -250, 1000, -3000, 1000.0001, 1e7};
    int clothoids = 0;
    for (int i = 0; i < 3000; ++i) {
        const double length = i % 50 == 0 ? 0.0 : 400 * unit(random);
        const double tolerance = i % 3 == 0 ? 1e-6 : 0.001;
        const CurveFrame frame = MakeCurveFrame(length, radii[random() % std::size(radii)],
                                                radii[random() % std::size(radii)], tolerance,
                                                20000 * unit(random) - 10000, 20000 * unit(random) - 10000,
                                                1080 * unit(random) - 360);
        clothoids += frame.kind == CurveFrame::Kind::Clothoid ? 1 : 0;
        const double distances[] = {0.0, -0.0, 0.0009, -0.0009, 0.0011, -3.0, length, length + 0.0009,
                                    length + 0.0011, std::nextafter(length + kLengthTolerance, 1e9),
                                    length * unit(random), length * unit(random),
                                    std::numeric_limits<double>::quiet_NaN()};
        for (const double d : distances) {
            const CurvePoint inlined = CurveFramePoint(frame, d);
            const CurvePoint whole = detail::CurveFramePointAnyCase(frame, d);
            ASSERT_EQ(std::memcmp(&inlined, &whole, sizeof inlined), 0)
                << i << " " << static_cast<int>(frame.kind) << " " << d << ": " << inlined.x << " "
                << whole.x;
        }
    }
    EXPECT_GT(clothoids, 500);
}

} // namespace
