#pragma once
// The plane network of the benchmarks: a long traverse adjusted as field data would be.

#include "adjust/plane_adjust.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace ondrava::bench {

inline constexpr double kTraverseRho = 206264.80624709636;

// Full size in the Release build that gives the figures; small in the test build, which only checks
// that the benchmarks still run (unoptimised dense algebra is a hundred times slower).
#ifdef NDEBUG
constexpr int kTraverseStations = 330;
#else
constexpr int kTraverseStations = 30;
#endif

// Point names built without std::string concatenation (GCC 12 warns falsely on it when inlined).
inline std::string Name(const char* format, int a, int b = 0) {
    char text[24];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

inline double Azimuth(const std::vector<double>& xy, int from, int to) {
    double a = std::atan2(xy[2 * to + 1] - xy[2 * from + 1], xy[2 * to] - xy[2 * from]);
    return a < 0.0 ? a + 2.0 * 3.141592653589793 : a;
}

// A traverse of 330 new stations between two known points at each end: K1 (back-sight), K2 (start),
// P1 ... P330, K3 (end), K4 (closing sight). 334 points, 332 direction sets: 1000 unknowns.
// Observations carry small errors, so that the adjustment iterates as it would on field data.
inline CPlaneAdjust Traverse() {
    const int stations = kTraverseStations;
    std::vector<double> xy;
    std::vector<std::string> names = {"K1", "K2", "K3", "K4"};
    auto point = [&](double x, double y) { xy.push_back(x), xy.push_back(y); };
    point(-300.0, 40.0);
    point(0.0, 0.0);
    const double endX = (stations + 1) * 150.0;
    point(endX, 30.0 * std::sin((stations + 1) * 0.7));
    point(endX + 300.0, 0.0);
    for (int i = 1; i <= stations; ++i) {
        names.push_back(Name("P%d", i));
        point(i * 150.0, 30.0 * std::sin(i * 0.7));
    }
    // Order along the traverse: K2, P1 ... P330, K3.
    std::vector<int> line = {1};
    for (int i = 0; i < stations; ++i)
        line.push_back(4 + i);
    line.push_back(2);

    CPlaneAdjust engine;
    engine.ClearPoints();
    for (const std::string& name : names)
        engine.FindOrAddPoint(name);
    const int sets = static_cast<int>(line.size());
    engine.Size(sets, 2 * sets, sets - 1, 0);
    engine.SetKnownCount(4);
    engine.SetPrecisions(2.0, 1.0, 0.002, 2e-6);
    for (int i = 0; i < 4; ++i)
        engine.SetCoordinates(i, xy[2 * i], xy[2 * i + 1]);
    for (int k = 0; k < sets; ++k) {
        const int station = line[k];
        const int back = k == 0 ? 0 : line[k - 1];
        const int ahead = k + 1 < sets ? line[k + 1] : 3;
        engine.AddSet(station);
        engine.AddDirection(back, 0.0);
        double reading =
            Azimuth(xy, station, ahead) - Azimuth(xy, station, back) + 1.5 * std::sin(k * 1.3) / kTraverseRho;
        if (reading < 0.0) reading += 2.0 * 3.141592653589793;
        engine.AddDirection(ahead, reading);
    }
    for (int k = 0; k + 1 < sets; ++k) {
        const int a = line[k], b = line[k + 1];
        engine.AddDistance(
            a, b, std::hypot(xy[2 * b] - xy[2 * a], xy[2 * b + 1] - xy[2 * a + 1]) + 0.003 * std::cos(k));
    }
    return engine;
}

} // namespace ondrava::bench
