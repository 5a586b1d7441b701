// The benchmark programs' main: the allocator set as the programs set it, so that a benchmark
// measures what the program does, then Google Benchmark's usual main.

#include "platform/freed_memory.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    ondrava::KeepFreedMemoryInProcess();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
