// Stake lists on the station-table benchmark's route (bench/long_route.h, about 100 km, 381
// elements) with plates, staked every metre from end to end (about 100,000 stakes), measured to the
// outer edge of the left verge (two plates, one of them widened).
//
// Goals: the engine's generation (step, offset and station text) at least 1 million stakes a second
// and at most 20× the time of the forward computation (CRoute::ComputeCoordinate) of the same
// (chainage, offset) pairs; 生成 in the dialog, stake grid filled, offscreen, at most 1 s. The step
// alone is measured too.

#include "bench/long_route.h"
#include "bench/offscreen_setup.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/ui/grid_ctrl.h"
#include "tools/stake_list.h"
#include "tools/ui/route_mileage_dlg.h"

#include <benchmark/benchmark.h>

#include <QLineEdit>

#include <vector>

namespace {

using namespace ondrava;

struct StakeRoute {
    CRouteProject project;
    CRoute* route = new CRoute("bench", &project);
    StakeListRequest request;
    // Made into the same list every time, as the dialog's 生成 makes it.
    std::vector<Stake> list;

    explicit StakeRoute(int points = bench::kLongRoutePoints) {
        project.Routes().InsertAt(-1, route);
        project.currentRoute = 0;
        bench::AddLongRoute(*route, project.tolerance, points);
        auto plate = [&](std::int16_t side, float wide, bool main) {
            TRANSECT_PLATE p{};
            p.Direction = side;
            p.Main = main ? 1 : 0;
            p.Wide = wide;
            p.Slope = -2;
            p.FirstWidePlusPoint = p.LastWidePlusPoint = p.FirstSuperElePoint = p.LastSuperElePoint = -1;
            route->AddRecord(RK_TRANSECTS, p);
        };
        plate(SS_LEFT, 3.75f, true);
        plate(SS_RIGHT, 3.75f, true);
        plate(SS_LEFT, 0.75f, false);
        plate(SS_RIGHT, 0.75f, false);
        // The left verge widens by a metre on every curve.
        route->ReserveRecords(RK_WIDE_PLUS_POINTS, 4 * points);
        for (int i = 1; i < points - 1; ++i) {
            PLATE_CHANGE_POINT point{};
            point.nSection = 2;
            const double middle = 1000.0 * i - 50.0;
            for (double at : {middle - 300.0, middle - 150.0, middle + 150.0, middle + 300.0}) {
                point.Mile = at;
                point.value = at == middle - 300.0 || at == middle + 300.0 ? 0.75f : 1.75f;
                route->AddRecord(RK_WIDE_PLUS_POINTS, point);
            }
        }
        route->SortWidePlusPoints();
        request.from = route->GetStartChainage();
        request.to = route->GetEndChainage();
        request.interval = 1.0;
        request.wholeStakes = true;
        request.offset = 0.5;
        request.baseline = kBaselineFirstPlate + 2;
    }
};

StakeRoute& Route() {
    static StakeRoute route;
    return route;
}

void GenerateTimed(benchmark::State& state, StakeRoute& s) {
    std::size_t stakes = 0;
    for (auto _ : state) {
        GenerateStakeList(*s.route, s.request, 10'000'000, s.list);
        stakes = s.list.size();
        benchmark::DoNotOptimize(s.list.data());
    }
    state.counters["stakes"] = static_cast<double>(stakes);
    state.counters["stakes/s"] =
        benchmark::Counter(static_cast<double>(stakes), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StakeListGeneration(benchmark::State& state) {
    GenerateTimed(state, Route());
}
BENCHMARK(BM_StakeListGeneration)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same list on the route ten times as long (960 km, about a million stakes): within 12x the
// time. Optimised builds only.
void BM_StakeListGenerationTenfold(benchmark::State& state) {
    static StakeRoute longRoute(10 * (bench::kLongRoutePoints - 1) + 1);
    GenerateTimed(state, longRoute);
}
#ifdef NDEBUG
BENCHMARK(BM_StakeListGenerationTenfold)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

void BM_ForwardOfTheStakes(benchmark::State& state) {
    StakeRoute& s = Route();
    const std::vector<Stake> list = GenerateStakeList(*s.route, s.request, 10'000'000);
    for (auto _ : state) {
        for (const Stake& stake : list) {
            COORDINATE point;
            s.route->ComputeCoordinate(&point, stake.offset, 90.0, stake.chainage, s.project.tolerance);
            benchmark::DoNotOptimize(point);
        }
    }
    state.counters["stakes/s"] =
        benchmark::Counter(static_cast<double>(list.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ForwardOfTheStakes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StakeStep(benchmark::State& state) {
    StakeRoute& s = Route();
    std::size_t steps = 0;
    for (auto _ : state) {
        steps = 0;
        for (double c = s.request.from;; ++steps) {
            const double next = s.route->StepChainage(c, 1.0, true, true);
            if (!(next > c)) break;
            c = next;
        }
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StakeStep)->Unit(benchmark::kMillisecond)->UseRealTime();

struct DialogSetup {
    QApplication* app = bench::StartOffscreenApplication();
    CRouteMileageDlg* dialog = nullptr;
    DialogSetup() {
        StakeRoute& s = Route();
        dialog = new CRouteMileageDlg(&s.project);
        dialog->m_dInterval = 1.0;
        dialog->m_dOffset = s.request.offset;
        dialog->m_nBaseline = s.request.baseline;
        dialog->OnInitDialog();
        dialog->show();
        QApplication::processEvents();
        dialog->StartEdit()->setText(QString::number(s.request.from));
        dialog->EndEdit()->setText(QString::number(s.request.to, 'f', 3));
    }
    ~DialogSetup() {
        delete dialog;
        delete app;
    }
};

void BM_GenerateInDialog(benchmark::State& state) {
    DialogSetup& s = bench::SetUpOnce<DialogSetup>();
    for (auto _ : state) {
        s.dialog->OnGenerate();
        QApplication::processEvents();
    }
    state.counters["rows"] = s.dialog->StakeGrid()->GetRowCount() - 1;
}
BENCHMARK(BM_GenerateInDialog)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
