// Text conversion cost: every record name and text field of a loaded file passes through it.

#include "platform/text_codec.h"
#include "platform/text_utilities.h"

#include <benchmark/benchmark.h>

namespace {

const std::string kGbkName = ondrava::Utf8ToGbk("左侧边坡K12");
const std::string kUtf8Text = [] {
    std::string s;
    for (int i = 0; i < 1000; ++i)
        s += "桩号,X,Y,Z\r\nK1+200.000,3456789.123,512345.678,12.345\r\n";
    return s;
}();

void GbkNameToUtf8(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ondrava::GbkToUtf8(kGbkName));
}
BENCHMARK(GbkNameToUtf8);

void Utf8NameToGbk(benchmark::State& state) {
    const std::string utf8 = ondrava::GbkToUtf8(kGbkName);
    for (auto _ : state)
        benchmark::DoNotOptimize(ondrava::Utf8ToGbk(utf8));
}
BENCHMARK(Utf8NameToGbk);

void TextFileToAnsi(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ondrava::TextBytesToAnsi(kUtf8Text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kUtf8Text.size()));
}
BENCHMARK(TextFileToAnsi);

} // namespace
