// The stake table of a long, spiral-rich route through the data grid view: about 100 km of
// intersection points 1 km apart, each turning about 33° on a 600 m curve with 150 m spirals either
// side, staked every metre (some 100,000 rows of forward computation, design elevation and station
// text). The page is chosen as a tree would choose it (DataKind, then the view's update), with the
// view shown offscreen at 1280 x 800. Goal: at most 1 s.

#include "document/data_kind.h"
#include "bench/grid_view_setup.h"
#include "model/route.h"
#include "model/route_project.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kPoints = 97;

// The document: a new project whose route holds the intersection points and the grade line.
void MakeLongRoute(COndravaPcDoc& doc) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "ondrava_result_pages_bench";
    setenv("ONDRAVA_DATA_DIR", data.c_str(), 1);
    doc.OnNewDocument();
    CRoute* route = doc.m_project.GetCurrentRoute();
    route->alignmentMethod = 0;
    for (int i = 0; i < kPoints; ++i) {
        JD_POINT jd{};
        std::snprintf(jd.Name, sizeof jd.Name, "JD%d", i);
        jd.N = 1000.0 * i;
        jd.E = (i % 2) * 300.0;
        if (i > 0 && i < kPoints - 1) {
            jd.Radius = 600;
            jd.SpiralInLength = jd.SpiralOutLength = 150;
        }
        route->AddRecord(RK_JDS, jd);
    }
    route->JdToElements(doc.m_project.tolerance, 0, -1);
    GRADE_POINT grade{};
    for (int i = 0; i <= 100; ++i) {
        grade.Mile = 1050.0 * i;
        grade.Elevation = 100.0 + (i % 2) * 8.0;
        grade.Radius = i > 0 && i < 100 ? 20000 : 0;
        route->AddRecord(RK_PROFILE_DATAS, grade);
    }
    doc.m_fStationInterval = 1;
}

struct LongRouteSetup : ondrava::bench::GridViewSetup {
    LongRouteSetup() : GridViewSetup(MakeLongRoute) {}
};

void BM_StationTable(benchmark::State& state) {
    LongRouteSetup& s = ondrava::bench::SetUpOnce<LongRouteSetup>();
    for (auto _ : state) {
        s.doc->m_nDataKind = DK_STATION_TABLE;
        s.view->OnUpdate(nullptr, 0);
        QApplication::processEvents();
    }
    state.counters["rows"] = s.view->Grid()->GetRowCount() - 1;
}
BENCHMARK(BM_StationTable)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
