// Tunnel contour cost: the stake-out table, the drawing and every measured tunnel section build a
// contour per station and measure points against it. A 10 km tunnel whose excavation template
// changes gradually every 500 m between two horseshoes (crown and haunch arcs typed by angle, walls
// and invert arcs typed by chord), taken at 10,000 stations 1 m apart.

#include "model/route.h"
#include "model/tunnel_contour.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

constexpr int kStations = 10000;
constexpr double kChangeSpacing = 500;

MODEL_ITEM Item(double dx, double dy, double radius, double angle) {
    MODEL_ITEM item;
    item.dx = dx;
    item.dy = dy;
    item.radius = radius;
    item.angle = angle;
    return item;
}

// Crown arc of radius r turning 60°, haunch arc of radius r / 2 turning 30° (down to vertical), a
// wall of height `wall`, an invert arc of radius 3 r over a chord 1.2 m long, each side.
void AddHorseshoe(CRoute& route, const char* name, double r, double wall) {
    TUNNEL_MODEL model{};
    std::strncpy(model.Name, name, sizeof model.Name);
    model.Height = r;
    const int index = route.AddRecord(RK_TUNNEL_MODELS, model);
    for (int s : {-1, 1}) {
        for (const MODEL_ITEM& item : {Item(1e9, 1e9, s * r, 60), Item(1e9, 1e9, s * r / 2, 30),
                                       Item(-wall, 0, s * 1e9, 0), Item(-0.5, s * 1.1, s * 3 * r, 0)})
            route.AddRecord(RK_MODEL_ITEMS, item, index);
    }
}

const CRoute& BlendedTunnel() {
    static CRoute route("bench", nullptr);
    static const bool built = [] {
        ROAD_ELEMENT element{};
        std::memcpy(element.Name, "QD", 3);
        element.Length = kStations + 100;
        route.AddRecord(RK_SECTIONS, element);
        route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{0, 100, 0});
        route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{kStations + 100.0, 130, 0});
        AddHorseshoe(route, "narrow", 5.5, 2.0);
        AddHorseshoe(route, "wide", 6.5, 2.5);
        TUNNEL tunnel{};
        std::strncpy(tunnel.Name, "T1", sizeof tunnel.Name);
        tunnel.Length = kStations;
        tunnel.SlopePlate = -1;
        route.AddRecord(RK_TUNNELS, tunnel);
        for (int i = 0; i * kChangeSpacing <= kStations; ++i) {
            TUNNEL_MILE point{};
            point.Mile = i * kChangeSpacing;
            point.Gradient = 1;
            point.nWaTemplate = point.nOneTemplate = point.nTwoTemplate = i % 2;
            point.upHeight = 2;
            point.downHeight = 4;
            route.AddRecord(RK_TUNNEL_MILES, point, 0);
        }
        return true;
    }();
    (void)built;
    return route;
}

void BuildTunnelContour(benchmark::State& state) {
    const CRoute& route = BlendedTunnel();
    TUNNEL_CONTOUR contour;
    for (auto _ : state) {
        for (int i = 0; i < kStations; ++i) {
            route.BuildTunnelContour(i + 0.25, &contour, TL_EXCAVATION);
            benchmark::DoNotOptimize(contour.items.data());
        }
    }
    if (contour.items.size() != 8) state.SkipWithError("the contour was not built");
    state.SetItemsProcessed(state.iterations() * kStations);
}
BENCHMARK(BuildTunnelContour)->Unit(benchmark::kMillisecond);

void ComputeContourPointBreak(benchmark::State& state) {
    const CRoute& route = BlendedTunnel();
    std::vector<TUNNEL_CONTOUR> contours(kStations);
    for (int i = 0; i < kStations; ++i)
        route.BuildTunnelContour(i + 0.25, &contours[i], TL_EXCAVATION);
    COORDINATE out;
    for (auto _ : state) {
        for (int i = 0; i < kStations; ++i) {
            // A point of the haunch on the left, one of the wall on the right, in turn.
            const double offset = i % 2 == 0 ? -4.6 : 5.9;
            ondrava::ComputeContourPointBreak(&out, &contours[i], offset, i % 2 == 0 ? 3.1 : -1.2);
            benchmark::DoNotOptimize(out);
        }
    }
    if (!(out.Z < 1e9)) state.SkipWithError("no radial distance was found");
    state.SetItemsProcessed(state.iterations() * kStations);
}
BENCHMARK(ComputeContourPointBreak)->Unit(benchmark::kMillisecond);

} // namespace
