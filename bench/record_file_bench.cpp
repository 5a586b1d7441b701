// Loading and saving a record file of 100,000 records in memory: the work of opening and saving a
// large field-record file, without the disk. Then records appended one at a time, up to a million,
// against the same records pushed into a std::vector (goal: within 2x at a million).

#include "files/record_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRecords = 100000;

std::vector<unsigned char> BuildLargeImage() {
    CPointFile file;
    for (int i = 0; i < kRecords; ++i) {
        COORDINATE point{};
        std::snprintf(point.Name, sizeof point.Name, "P%d", i);
        std::snprintf(point.Text, sizeof point.Text, "code%d", i % 97);
        point.X = 3000000.0 + i * 0.125;
        point.Y = 500000.0 - i * 0.25;
        point.Z = 100.0 + (i % 1000) * 0.001;
        file.AddRecord(point, -1);
    }
    std::vector<unsigned char> image;
    file.SaveToMemory(&image, -1);
    return image;
}

const std::vector<unsigned char>& LargeImage() {
    static const std::vector<unsigned char> image = BuildLargeImage();
    return image;
}

void BM_LoadRecordFile(benchmark::State& state) {
    const std::vector<unsigned char>& image = LargeImage();
    for (auto _ : state) {
        CPointFile file;
        benchmark::DoNotOptimize(file.LoadFromMemory(image, true));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * image.size());
}
BENCHMARK(BM_LoadRecordFile)->Unit(benchmark::kMillisecond);

void BM_SaveRecordFile(benchmark::State& state) {
    const std::vector<unsigned char>& source = LargeImage();
    CPointFile file;
    file.LoadFromMemory(source, true);
    std::vector<unsigned char> image;
    for (auto _ : state)
        benchmark::DoNotOptimize(file.SaveToMemory(&image, -1));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * source.size());
}
BENCHMARK(BM_SaveRecordFile)->Unit(benchmark::kMillisecond);

// state.range(0) records appended one at a time to an empty record file: as the list's rule grows
// it (range 1 at 0), or with room for them made first as the bulk paths do (range 1 at 1).
void BM_AppendRecords(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool roomFirst = state.range(1) != 0;
    COORDINATE point{};
    std::snprintf(point.Name, sizeof point.Name, "P1");
    for (auto _ : state) {
        CPointFile file;
        if (roomFirst) file.ReserveRecords(count);
        for (int i = 0; i < count; ++i) {
            point.X = i;
            file.AddRecord(point, -1);
        }
        benchmark::DoNotOptimize(file.GetRecordCount());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}

// The baseline: the same records, each stored and scrambled as AddRecord stores it, pushed into a
// std::vector of pointers and freed the same way. Goal: one at a time into the file within 2x.
void BM_PushRecordsIntoVector(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    COORDINATE point{};
    std::snprintf(point.Name, sizeof point.Name, "P1");
    const int version = CPointFile().Version();
    for (auto _ : state) {
        std::vector<COORDINATE*> records;
        for (int i = 0; i < count; ++i) {
            point.X = i;
            auto* stored = new COORDINATE(point);
            ondrava::ScrambleCoordinate(stored, version);
            records.push_back(stored);
        }
        benchmark::DoNotOptimize(records.data());
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            delete *it;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}

#ifdef NDEBUG
BENCHMARK(BM_AppendRecords)->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushRecordsIntoVector)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
#else
BENCHMARK(BM_AppendRecords)->ArgsProduct({{10000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushRecordsIntoVector)->Arg(10000)->Unit(benchmark::kMillisecond);
#endif

} // namespace
