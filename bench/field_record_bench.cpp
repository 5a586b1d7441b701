// The field-record drawings and the snapshots their builds read.
//
// The measured cross-section page of a ".sd" file of 1,000 sections 20 m apart, 25 ground points each
// (cut on one side, fill on the other, on a route with a vertical curve, two plates a side and
// templates of several steps), and the subgrade page of a ".ld" file of 1,001 stations of 8 plates:
// each build into a fresh list (goal: at most 100 ms), and the snapshot the hand-over copies for it on
// the user-interface thread (goal: within 10 % of its build, same run). The cross-section page also
// along a road of 100 and 1000 km with a grade point every 250 m (goal: tenfold length within 12x).

#include "drawing/draw_mode.h"
#include "drawing/graph_build.h"
#include "drawing/graph_request.h"
#include "files/record_file.h"
#include "files/section_file.h"
#include "model/route.h"
#include "model/section_earthwork.h"
#include "platform/number_text.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr int kSections = 1000;
constexpr int kPointsPerSection = 25;
constexpr int kStations = 1001;
constexpr int kPlates = 8;

SLOPE_FACTOR Step(int type, float p1, float p2 = 0, float p3 = 0, float p4 = 0, float p5 = 0) {
    return SLOPE_FACTOR{type, p1, p2, p3, p4, p5};
}

// The plates, templates and slope data of the road; its grade line is the caller's.
void AddRoadCrossSection(CRoute& r) {
    for (std::int16_t side : {std::int16_t{SS_LEFT}, std::int16_t{SS_RIGHT}}) {
        r.AddRecord(RK_TRANSECTS, TRANSECT_PLATE{side, 1, "lane", 7.5f, -2, 0.3f, 0, -1, -1, -1, -1});
        r.AddRecord(RK_TRANSECTS, TRANSECT_PLATE{side, 0, "verge", 0.75f, -4, 0.2f, 0.2f, -1, -1, -1, -1});
    }
    r.AddRecord(RK_SIDE_SLOPES, SIDE_SLOPE{"fill", 0, 0});
    r.AddRecord(RK_SIDE_SLOPES, SIDE_SLOPE{"cut", 1, 0});
    for (const SLOPE_FACTOR& s :
         {Step(SFT_FIXED_HEIGHT_SLOPE, 8, 1.5f), Step(SFT_PLATFORM, 2, 4), Step(SFT_FREE_SLOPE, 1.75f)})
        r.AddRecord(RK_SLOPE_FACTORS, s, 0);
    for (const SLOPE_FACTOR& s : {Step(SFT_TRAPEZOID_DITCH, 0.6f, 0.6f, 0.4f, 0.6f, 0.6f),
                                  Step(SFT_FIXED_HEIGHT_SLOPE, 6, 1), Step(SFT_PLATFORM, 2, 4),
                                  Step(SFT_FREE_SLOPE, 0.75f)})
        r.AddRecord(RK_SLOPE_FACTORS, s, 1);
    for (int side : {1, 2})
        r.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{0, 0, 0, 1}, side);
}

CRoute& Road() {
    static CRoute* route = [] {
        auto* r = new CRoute(nullptr);
        r->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{0, 100, 0});
        r->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{8000, 140, 20000});
        r->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{20000, 110, 0});
        AddRoadCrossSection(*r);
        return r;
    }();
    return *route;
}

// The same road `km` kilometres long with a grade point every 250 m (grades ±1 %, R 10,000).
CRoute& LongRoad(int km) {
    static std::map<int, std::unique_ptr<CRoute>> made;
    std::unique_ptr<CRoute>& r = made[km];
    if (r == nullptr) {
        r = std::make_unique<CRoute>(nullptr);
        r->ReserveRecords(RK_PROFILE_DATAS, 4 * km + 1);
        for (int i = 0; i <= 4 * km; ++i)
            r->AddRecord(RK_PROFILE_DATAS,
                         GRADE_POINT{250.0 * i, i % 2 == 0 ? 100.0 : 102.5, i == 0 || i == 4 * km ? 0.0 : 10000.0});
        AddRoadCrossSection(*r);
    }
    return *r;
}

// `sections` sections `spacing` apart on `road`, rising to the right by up to 10 m, with a wave along
// the route and across it; named points.
CSectionFile* MakeSectionFile(CRoute& road, int sections, double spacing) {
    auto* f = new CSectionFile;
    for (int s = 0; s < sections; ++s) {
        MEASURED_SECTION section;
        section.chainage = spacing * s;
        const std::string text = ondrava::FormatC("K%d+%03d.000", static_cast<int>(section.chainage / 1000),
                                                  static_cast<int>(std::fmod(section.chainage, 1000.0)));
        std::strncpy(section.chainageText, text.c_str(), sizeof section.chainageText - 1);
        double centre = 0;
        road.ComputeDesignElevation(section.chainage, 0, &centre, 0);
        for (int p = 0; p < kPointsPerSection; ++p) {
            MEASURED_POINT point;
            std::snprintf(point.name, sizeof point.name, "P%d", p);
            point.offset = -40 + 80.0 * p / (kPointsPerSection - 1);
            point.Z = centre + 0.12 * point.offset + 3 * std::sin(s * 0.05) + 0.8 * std::sin(point.offset * 0.3);
            section.points.push_back(point);
        }
        ondrava::ComputeSectionEarthwork(&section, &road);
        f->AddSection(std::move(section));
    }
    return f;
}

CSectionFile& SectionFile() {
    static CSectionFile* file = MakeSectionFile(Road(), kSections, 20.0);
    return *file;
}

COORDINATE Record(const char* name, const std::string& text, double x, double y, double z) {
    COORDINATE record{};
    std::strncpy(record.Name, name, sizeof record.Name - 1);
    std::strncpy(record.Text, text.c_str(), sizeof record.Text - 1);
    record.X = x;
    record.Y = y;
    record.Z = z;
    return record;
}

// Four plates a side, the outer ones with a layer thickness; marker type 1.
CPointFile& SubgradeFile() {
    static CPointFile* file = [] {
        auto* f = new CPointFile;
        f->SetKind(DFK_SUBGRADE_DESIGN);
        f->AddRecord(Record("", "1", 0.5, kPlates, 0), -1);
        for (int k = 0; k < kPlates; ++k)
            f->AddRecord(Record(k < kPlates / 2 ? "L" : "\xD3\xD2", "K", 0, 0, k % 4 == 0 ? 0.3 : 0), -1);
        for (int g = 0; g < kStations; ++g) {
            for (int k = 0; k < kPlates; ++k) {
                const std::string chainage = k == 0 ? ondrava::FormatC("%.3f", 1000.0 + 20.0 * g) : std::string();
                const std::string elevation = k == 0 ? ondrava::FormatC("%.3f", 100.0 + 0.01 * g) : std::string();
                f->AddRecord(Record(chainage.c_str(), elevation, 0.75 + k % 4, (k % 3 - 1) * 2.0, k % 4 == 0 ? 0.2 : 0),
                             -1);
            }
        }
        return f;
    }();
    return *file;
}

GraphRequest Request(const CPointFile& file, CRoute& road = Road()) {
    GraphRequest request;
    request.currentRoute = &road;
    request.recordFile = &file;
    return request;
}

void Build(benchmark::State& state, const CPointFile& file, int mode, CRoute& road = Road()) {
    std::unique_ptr<GraphSnapshot> snapshot = ondrava::FreezeGraphRequest(Request(file, road), mode, 1);
    const ondrava::GraphBuilders builders = ondrava::GraphBuilders::Standard();
    int entities = 0;
    for (auto _ : state) {
        CGraphData out;
        ondrava::GraphBuild build{*snapshot, out};
        benchmark::DoNotOptimize(ondrava::BuildDrawing(build, builders));
        entities = out.EntityCount();
    }
    state.counters["entities"] = entities;
}

void Freeze(benchmark::State& state, const CPointFile& file, int mode) {
    const GraphRequest request = Request(file);
    for (auto _ : state)
        benchmark::DoNotOptimize(ondrava::FreezeGraphRequest(request, mode, 1));
}

void BM_CrossSectionPage1000x25(benchmark::State& state) {
    Build(state, SectionFile(), ondrava::DM_CROSS_SECTIONS);
}
BENCHMARK(BM_CrossSectionPage1000x25)->Unit(benchmark::kMillisecond);

// The page along a long road, a section every 100 m: 100 km (1,000 sections) and, in optimised builds,
// 1000 km (10,000 sections; within 12x the time of 100 km). The test build makes 10 km.
void BM_CrossSectionPageAlongTheRoad(benchmark::State& state) {
    const int km = static_cast<int>(state.range(0));
    static std::map<int, std::unique_ptr<CSectionFile>> made;
    std::unique_ptr<CSectionFile>& file = made[km];
    if (file == nullptr) file.reset(MakeSectionFile(LongRoad(km), 10 * km, 100.0));
    Build(state, *file, ondrava::DM_CROSS_SECTIONS, LongRoad(km));
}
#ifdef NDEBUG
BENCHMARK(BM_CrossSectionPageAlongTheRoad)->ArgName("km")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
#else
BENCHMARK(BM_CrossSectionPageAlongTheRoad)->ArgName("km")->Arg(10)->Unit(benchmark::kMillisecond);
#endif

void BM_CrossSectionPageSnapshot(benchmark::State& state) {
    Freeze(state, SectionFile(), ondrava::DM_CROSS_SECTIONS);
}
BENCHMARK(BM_CrossSectionPageSnapshot)->Unit(benchmark::kMillisecond);

void BM_SubgradePage1001x8(benchmark::State& state) {
    Build(state, SubgradeFile(), ondrava::DM_SUBGRADE);
}
BENCHMARK(BM_SubgradePage1001x8)->Unit(benchmark::kMillisecond);

void BM_SubgradePageSnapshot(benchmark::State& state) {
    Freeze(state, SubgradeFile(), ondrava::DM_SUBGRADE);
}
BENCHMARK(BM_SubgradePageSnapshot)->Unit(benchmark::kMillisecond);

} // namespace
