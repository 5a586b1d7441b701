// Opening and saving a large project file: an element-mode project over the record kinds (line
// elements, grade points, structures, bridges with items, models and axes, tunnel points, control
// points, templates), with the lists a save sorts kept at a few hundred records, at 10 MB and 100 MB
// (1 GB as well when ONDRAVA_BENCH_1GB is set; the test build makes only 10 MB). Loading and saving
// go through a file in the temporary folder (the save with its fsync, and once without it, to show
// the fsync's share), against the baselines of a plain read of the same bytes into a fresh buffer
// (in 4 KB pages and in huge pages) and a plain write of them with an fsync. Reading and writing in memory, an intersection-point
// project (its elements rebuilt on loading) and a save whose slope data must be sorted are measured
// apart.
//
// A load also reports peak_MB: how far the process's peak resident memory rises above what it held
// before that load (the peak is reset through /proc/self/clear_refs first), and peak_per_file_byte.
//
// The test build runs every benchmark once on a tenth of the data, only to keep them working.

#include "bench/large_project.h"
#include "files/byte_stream.h"
#include "files/project_file.h"
#include "model/control_point_set.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/atomic_file.h"
#include "platform/huge_pages.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ondrava::bench;

std::vector<unsigned char> WriteImage(CRouteProject& project, const CControlPointSet& points) {
    ondrava::ByteWriter out;
    ondrava::WriteProjectFile(project, &out, &points);
    return out.TakeBytes();
}

// The large project at `scale` × 10 MB, its image and a file holding it.
struct LargeProject {
    CRouteProject project;
    CControlPointSet points;
    std::vector<unsigned char> image;
    std::string path = TemporaryPath("large.rod");

    explicit LargeProject(int scale) {
        FillProject(project, points, scale);
        image = WriteImage(project, points);
        ondrava::WriteFileAtomically(path, image);
    }
    ~LargeProject() { std::filesystem::remove(path); }
};

// The project of the size a benchmark names in MB (its first argument), made once.
LargeProject& Large(const benchmark::State& state) {
    static std::map<int, std::unique_ptr<LargeProject>> made;
    const int scale = static_cast<int>(state.range(0)) / 10;
    std::unique_ptr<LargeProject>& large = made[scale];
    if (large == nullptr) large = std::make_unique<LargeProject>(scale);
    return *large;
}

// 10 MB in the test build; 10 and 100 MB, and 1 GB when asked for, in optimised builds.
void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("MB")->Arg(10);
#ifdef NDEBUG
    benchmark->Arg(100);
    if (std::getenv("ONDRAVA_BENCH_1GB") != nullptr) benchmark->Arg(1000);
#endif
}

// Page faults of this process so far: on a virtual machine each costs several microseconds, which is
// what separates a load or save from its baseline.
long PageFaults() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Counts the page faults of the timed loop, per iteration, from its creation to ReportFaults.
struct FaultCount {
    long before = PageFaults();
    void Report(benchmark::State& state) const {
        state.counters["faults"] =
            state.iterations() > 0 ? static_cast<double>(PageFaults() - before) / static_cast<double>(state.iterations()) : 0;
    }
};

void SetBytes(benchmark::State& state, const LargeProject& large) {
    state.counters["file_MB"] = static_cast<double>(large.image.size()) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(large.image.size()));
}

// A /proc/self/status field in kB, or -1.
long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length + 1);
    return -1;
}

// Peak resident memory a load adds, in bytes: the free heap is handed back and the peak reset
// before it, and the peak read before the loaded project is freed. -1 where the peak cannot be reset.
double LoadPeakBytes(const LargeProject& large) {
    ::malloc_trim(0);
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        if (!reset.flush()) return -1;
    }
    const long before = StatusKilobytes("VmRSS:");
    CRouteProject project;
    CControlPointSet points;
    if (ondrava::LoadProjectFile(large.path, project, &points) != 116) return -1;
    const long peak = StatusKilobytes("VmHWM:");
    return before < 0 || peak < 0 ? -1 : static_cast<double>(peak - before) * 1024;
}

void BM_LoadProjectFile(benchmark::State& state) {
    LargeProject& large = Large(state);
    const FaultCount faults;
    for (auto _ : state) {
        CRouteProject project;
        CControlPointSet points;
        if (ondrava::LoadProjectFile(large.path, project, &points) != 116) state.SkipWithError("load failed");
    }
    faults.Report(state);
    SetBytes(state, large);
    const double peak = LoadPeakBytes(large);
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_file_byte"] = peak / static_cast<double>(large.image.size());
}
BENCHMARK(BM_LoadProjectFile)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same load with the loaded project freed outside the timing: opening a file does not free the
// project it makes (closing does), while the plain read's baseline lets go of a single buffer.
void BM_LoadProjectFileFreedApart(benchmark::State& state) {
    LargeProject& large = Large(state);
    for (auto _ : state) {
        auto project = std::make_unique<CRouteProject>();
        auto points = std::make_unique<CControlPointSet>();
        if (ondrava::LoadProjectFile(large.path, *project, points.get()) != 116) state.SkipWithError("load failed");
        state.PauseTiming();
        project.reset();
        points.reset();
        state.ResumeTiming();
    }
    SetBytes(state, large);
}
BENCHMARK(BM_LoadProjectFileFreedApart)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The load's baselines: the same bytes read into a fresh buffer, pages mapped for it as a buffer
// that size gets the first time (the heap would hand back the last one's pages), once as they come
// and once in huge pages as the load's buffers ask for.
void PlainRead(benchmark::State& state, bool hugePages) {
    LargeProject& large = Large(state);
    const std::size_t size = large.image.size();
    const FaultCount faults;
    for (auto _ : state) {
        const int fd = ::open(large.path.c_str(), O_RDONLY | O_CLOEXEC);
        void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (hugePages && mapped != MAP_FAILED) ondrava::PreferHugePages(mapped, size);
        auto* buffer = static_cast<unsigned char*>(mapped);
        std::size_t done = 0;
        while (fd >= 0 && mapped != MAP_FAILED && done < size) {
            const ssize_t got = ::read(fd, buffer + done, size - done);
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        if (fd >= 0) ::close(fd);
        if (done != size) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer);
        if (mapped != MAP_FAILED) ::munmap(mapped, size);
    }
    faults.Report(state);
    SetBytes(state, large);
}

void BM_PlainRead(benchmark::State& state) {
    PlainRead(state, false);
}
BENCHMARK(BM_PlainRead)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReadInHugePages(benchmark::State& state) {
    PlainRead(state, true);
}
BENCHMARK(BM_PlainReadInHugePages)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void SaveLoop(benchmark::State& state) {
    LargeProject& large = Large(state);
    const std::string path = TemporaryPath("saved.rod");
    const FaultCount faults;
    for (auto _ : state)
        if (ondrava::SaveProjectFile(path, large.project, &large.points) != 1) state.SkipWithError("save failed");
    faults.Report(state);
    std::filesystem::remove(path);
    SetBytes(state, large);
}

void BM_SaveProjectFile(benchmark::State& state) {
    SaveLoop(state);
}
BENCHMARK(BM_SaveProjectFile)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save's baseline: the same bytes written to a new file and flushed with fsync.
void BM_PlainWriteAndFsync(benchmark::State& state) {
    LargeProject& large = Large(state);
    const std::string path = TemporaryPath("plain.rod");
    const FaultCount faults;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::size_t done = 0;
        while (fd >= 0 && done < large.image.size()) {
            const ssize_t got = ::write(fd, large.image.data() + done, large.image.size() - done);
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        if (fd < 0 || done != large.image.size() || ::fsync(fd) != 0) state.SkipWithError("write failed");
        if (fd >= 0) ::close(fd);
    }
    faults.Report(state);
    std::filesystem::remove(path);
    SetBytes(state, large);
}
BENCHMARK(BM_PlainWriteAndFsync)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same save with the file and folder flushes taken out: the difference is the fsync's share.
void BM_SaveProjectFileWithoutFsync(benchmark::State& state) {
    ondrava::AtomicFileCalls calls;
    calls.fsync = [](int) { return 0; };
    calls.syncDirectory = [](const char*) { return 0; };
    const ondrava::AtomicFileCalls previous = ondrava::InstallAtomicFileCalls(calls);
    SaveLoop(state);
    ondrava::InstallAtomicFileCalls(previous);
}
BENCHMARK(BM_SaveProjectFileWithoutFsync)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadProjectInMemory(benchmark::State& state) {
    LargeProject& large = Large(state);
    for (auto _ : state) {
        CRouteProject project;
        CControlPointSet points;
        ondrava::ByteReader in(large.image);
        if (ondrava::ReadProjectFile(project, &in, &points) != 116) state.SkipWithError("read failed");
    }
    SetBytes(state, large);
}
BENCHMARK(BM_ReadProjectInMemory)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_WriteProjectInMemory(benchmark::State& state) {
    LargeProject& large = Large(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteImage(large.project, large.points));
    SetBytes(state, large);
}
BENCHMARK(BM_WriteProjectInMemory)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// An intersection-point route of state.range(0) points with spirals: reading rebuilds its elements.
void BM_LoadIntersectionPointProject(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CRouteProject source;
    auto* route = new CRoute("jd", &source);
    source.Routes().InsertAt(-1, route);
    Reserve(route->GetContainer(RK_JDS), count);
    for (int i = 0; i < count; ++i) {
        JD_POINT point{};
        point.N = i * 400.0;
        point.E = (i % 2) * 150.0;
        point.Radius = i == 0 || i == count - 1 ? 0 : 600;
        point.SpiralInLength = point.SpiralOutLength = point.Radius > 0 ? 80 : 0;
        route->AddRecord(RK_JDS, point);
    }
    static_cast<void>(route->JdToElements(source.tolerance, 0, -1));
    CControlPointSet none;
    const std::vector<unsigned char> image = WriteImage(source, none);
    for (auto _ : state) {
        CRouteProject project;
        ondrava::ByteReader in(image);
        if (ondrava::ReadProjectFile(project, &in, nullptr) != 116) state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_LoadIntersectionPointProject)->Arg(200 * kScale)->Unit(benchmark::kMillisecond);

// A save whose slope data (state.range(0) records per side, in reverse order) the save sorts; the
// sort is quadratic, so the first save pays for it and later saves find them in order.
void BM_SaveWithManySlopeData(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        CRouteProject project;
        auto* route = new CRoute("slopes", &project);
        route->alignmentMethod = 1;
        project.Routes().InsertAt(-1, route);
        for (int side : {1, 2}) {
            Reserve(route->GetContainer(RK_SLOPE_DATAS, side), count);
            for (int i = 0; i < count; ++i)
                route->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{(count - i) * 5.0, 0, 0, 0}, side);
        }
        CControlPointSet none;
        state.ResumeTiming();
        benchmark::DoNotOptimize(WriteImage(project, none));
    }
}
BENCHMARK(BM_SaveWithManySlopeData)->Arg(1000 * kScale)->Unit(benchmark::kMillisecond)->Iterations(1);

// A route with state.range(0) slope records a side and as many widening points over ten plates, with
// repeated chainages, shuffled (state.range(1) 1) or already in order (0), saved (which sorts both)
// and read back (which sorts the points again); 0 records give the empty route, the baseline. The
// test build runs a tenth.
void BM_SaveAndLoadSortedLists(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0)) * kScale / 10;
    std::mt19937 random(7);
    std::vector<double> miles(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        miles[i] = static_cast<double>(random() % static_cast<unsigned>(count / 2 + 1)) * 10.0;
    const bool shuffled = state.range(1) != 0;
    if (!shuffled) std::sort(miles.begin(), miles.end());
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CRouteProject project;
        auto* route = new CRoute("lists", &project);
        route->alignmentMethod = 1;
        project.Routes().InsertAt(-1, route);
        for (int p = 0; p < 10; ++p) {
            TRANSECT_PLATE plate{};
            plate.Wide = 3.5f;
            plate.FirstWidePlusPoint = plate.LastWidePlusPoint = -1;
            plate.FirstSuperElePoint = plate.LastSuperElePoint = -1;
            route->AddRecord(RK_TRANSECTS, plate);
        }
        Reserve(route->GetContainer(RK_WIDE_PLUS_POINTS), count);
        for (int i = 0; i < count; ++i) {
            PLATE_CHANGE_POINT point{};
            point.Mile = miles[i];
            point.nSection = static_cast<std::int16_t>(shuffled ? i % 10 : i * 10 / count);
            point.value = 3.5f;
            route->AddRecord(RK_WIDE_PLUS_POINTS, point);
        }
        for (int side : {1, 2}) {
            Reserve(route->GetContainer(RK_SLOPE_DATAS, side), count);
            for (int i = 0; i < count; ++i)
                route->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{miles[shuffled ? count - 1 - i : i], 0, 0, 0}, side);
        }
        CControlPointSet none;
        state.ResumeTiming();
        const std::vector<unsigned char> image = WriteImage(project, none);
        CRouteProject loaded;
        ondrava::ByteReader in(image);
        if (ondrava::ReadProjectFile(loaded, &in, nullptr) != 116) state.SkipWithError("read failed");
        bytes = image.size();
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_SaveAndLoadSortedLists)
    ->ArgsProduct({{0, 1000, 10000, 30000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef NDEBUG
// Shuffled lists ten times as large as 30,000 (and 100,000): each tenfold size within 12x the time.
BENCHMARK(BM_SaveAndLoadSortedLists)->Args({100000, 1})->Args({300000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
