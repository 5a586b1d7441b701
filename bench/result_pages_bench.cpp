// The stake table of a long, spiral-rich route through the data grid view: about 100 km of
// intersection points 1 km apart, each turning about 33° on a 600 m curve with 150 m spirals either
// side, staked every metre (some 100,000 rows of forward computation, design elevation and station
// text). The page is chosen as a tree would choose it (DataKind, then the view's update), with the
// view shown offscreen at 1280 x 800. Goal: at most 1 s.

#include "document/data_kind.h"
#include "bench/grid_view_setup.h"
#include "bench/long_route.h"
#include "model/route.h"
#include "model/route_project.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The document: a new project whose route holds the intersection points and the grade line.
void MakeLongRoute(COndravaPcDoc& doc) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "ondrava_result_pages_bench";
    setenv("ONDRAVA_DATA_DIR", data.c_str(), 1);
    doc.OnNewDocument();
    ondrava::bench::AddLongRoute(*doc.m_project.GetCurrentRoute(), doc.m_project.tolerance);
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
