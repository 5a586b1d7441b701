// Measured sections: the earthwork of every section of a ".sd" file, recomputed when a file is opened
// and after every edit of a point, and the over- and under-break of a tunnel section, recomputed for
// every section when a ".td" file is opened and after every edit.
//
// Earthwork: 1,000 sections 20 m apart, 25 ground points each over an undulating ground that
// leaves cut on one side and fill on the other, on a route with a vertical curve, two plates a side
// and templates with ditches, berms and fixed-height slopes. Tunnel: a half circle of radius 5 made
// of 15° arcs (six a side) over its floor, with 36 points 5° apart on a ground 0.1 off the contour.

#include "files/section_file.h"
#include "model/route.h"
#include "model/section_earthwork.h"
#include "model/tunnel_break.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kSections = 1000;
constexpr int kPointsPerSection = 25;

SLOPE_FACTOR Step(int type, float p1, float p2 = 0, float p3 = 0, float p4 = 0, float p5 = 0) {
    return SLOPE_FACTOR{type, p1, p2, p3, p4, p5};
}

void BuildRoute(CRoute& route) {
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{0, 100, 0});
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{8000, 140, 20000});
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{20000, 110, 0});
    for (std::int16_t side : {std::int16_t{SS_LEFT}, std::int16_t{SS_RIGHT}}) {
        route.AddRecord(RK_TRANSECTS, TRANSECT_PLATE{side, 1, "lane", 7.5f, -2, 0.3f, 0, -1, -1, -1, -1});
        route.AddRecord(RK_TRANSECTS, TRANSECT_PLATE{side, 0, "verge", 0.75f, -4, 0.2f, 0.2f, -1, -1, -1, -1});
    }
    route.AddRecord(RK_SIDE_SLOPES, SIDE_SLOPE{"fill", 0, 0});
    route.AddRecord(RK_SIDE_SLOPES, SIDE_SLOPE{"cut", 1, 0});
    for (const SLOPE_FACTOR& s : {Step(SFT_FIXED_HEIGHT_SLOPE, 8, 1.5f), Step(SFT_PLATFORM, 2, 4), Step(SFT_FREE_SLOPE, 1.75f)})
        route.AddRecord(RK_SLOPE_FACTORS, s, 0);
    for (const SLOPE_FACTOR& s : {Step(SFT_TRAPEZOID_DITCH, 0.6f, 0.6f, 0.4f, 0.6f, 0.6f),
                                  Step(SFT_FIXED_HEIGHT_SLOPE, 6, 1), Step(SFT_PLATFORM, 2, 4), Step(SFT_FREE_SLOPE, 0.75f)})
        route.AddRecord(RK_SLOPE_FACTORS, s, 1);
    for (int side : {1, 2})
        route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{0, 0, 0, 1}, side);
}

std::vector<MEASURED_SECTION> Sections(const CRoute& route) {
    std::vector<MEASURED_SECTION> sections(kSections);
    for (int s = 0; s < kSections; ++s) {
        MEASURED_SECTION& section = sections[s];
        section.chainage = 20.0 * s;
        double centre = 0;
        route.ComputeDesignElevation(section.chainage, 0, &centre, 0);
        for (int p = 0; p < kPointsPerSection; ++p) {
            MEASURED_POINT point;
            point.offset = -40 + 80.0 * p / (kPointsPerSection - 1);
            // Rising to the right by up to 10 m, with a wave along the route and across it.
            point.Z = centre + 0.12 * point.offset + 3 * std::sin(s * 0.05) + 0.8 * std::sin(point.offset * 0.3);
            section.points.push_back(point);
        }
    }
    return sections;
}

void BM_SectionEarthwork(benchmark::State& state) {
    CRoute route(nullptr);
    BuildRoute(route);
    std::vector<MEASURED_SECTION> sections = Sections(route);
    double total = 0;
    for (auto _ : state) {
        for (MEASURED_SECTION& section : sections) {
            ondrava::ComputeSectionEarthwork(&section, &route);
            total += section.cutArea - section.fillArea;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSections);
    state.counters["sections"] = kSections;
}
BENCHMARK(BM_SectionEarthwork)->Unit(benchmark::kMillisecond);

TUNNEL_MEASURED_SECTION TunnelSection() {
    constexpr double kDegree = 3.141592653589793 / 180.0;
    TUNNEL_MEASURED_SECTION section;
    section.crownHeight = 5;
    // Chords of 15° arcs of radius 5 about the origin, from the crown outward on each side.
    for (int s : {-1, 1}) {
        for (int k = 0; k < 6; ++k) {
            const double a0 = 15.0 * k * kDegree, a1 = 15.0 * (k + 1) * kDegree;
            section.items.push_back(
                MODEL_ITEM{5 * (std::cos(a1) - std::cos(a0)), s * 5 * (std::sin(a1) - std::sin(a0)), s * 5.0, 0});
        }
    }
    // Left points 355° down to 270°, then right 90° down to 5°; outline segments 0-5 left (outermost
    // first), 6-11 right, 12 the floor.
    auto add = [&](double degrees, int segment) {
        const double r = 5 + 0.1 * std::sin(7 * degrees * kDegree);
        TUNNEL_MEASURED_POINT point;
        point.sectionHeight = r * std::cos(degrees * kDegree);
        point.sectionOffset = r * std::sin(degrees * kDegree);
        point.nearestSegment = segment;
        point.radialBreak = 5 - r;
        section.points.push_back(point);
    };
    for (int a = 355; a >= 270; a -= 5)
        add(a, std::min(5, (a - 270) / 15));
    for (int a = 90; a >= 5; a -= 5)
        add(a, 6 + std::min(5, a / 15));
    return section;
}

void BM_TunnelOverUnderBreak(benchmark::State& state) {
    TUNNEL_MEASURED_SECTION section = TunnelSection();
    const bool closeBreak = state.range(0) != 0;
    for (auto _ : state) {
        CTunnelSectionFile::ComputeOverUnderBreak(&section, closeBreak);
        benchmark::DoNotOptimize(section.overBreakArea);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["points"] = static_cast<double>(section.points.size());
}
BENCHMARK(BM_TunnelOverUnderBreak)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
