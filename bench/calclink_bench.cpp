// File send and receive over the packet link: 1 MiB of every byte value each way through the
// in-process simulated calculator (the workers' exchanges, no local file). Beside them the floor: the
// same bytes through a transport in 1,024-byte writes, each answered by a fixed ACK, with no
// escaping, checksum or packet reader. A full-speed USB link carries about 1 MB/s.

#include "calclink/calc_link.h"
#include "calclink/calc_transfer.h"
#include "calclink/calc_transport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <stdexcept>

#include "tests/calclink/sim_calculator.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

constexpr std::size_t kFileBytes = std::size_t{1} << 20;

CalcBytes EveryByteValue() {
    CalcBytes bytes(kFileBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
    return bytes;
}

void Expect(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(what);
}

void SendMiB(benchmark::State& state) {
    const CalcBytes bytes = EveryByteValue();
    SimCalculator calc;
    calc.SetFreeSpace(0xFFFFFFFF);
    ScopedCalcTransport use(calc);
    Expect(CalcConnect() == 1, "no link");
    const CalcCancelFlag cancel{false};
    CalcBytes answer;
    for (auto _ : state) {
        CalcSendFileCommand(bytes.size(), "ROAD", "BENCH.rod", kCalcStorageMemory);
        CalcRead(&answer);
        if (answer[0] == kCalcNak) { // there from the last round
            CalcSendAckYes();
            CalcRead(&answer);
        }
        Expect(CalcSendBlocks(bytes, cancel, {}).code == kCalcFinished, "send failed");
        state.PauseTiming();
        calc.ClearLog();
        state.ResumeTiming();
    }
    Expect(calc.File("ROAD", "BENCH.rod") == bytes, "the file arrived changed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(SendMiB)->Unit(benchmark::kMillisecond);

void ReceiveMiB(benchmark::State& state) {
    const CalcBytes bytes = EveryByteValue();
    SimCalculator calc;
    calc.PutFile("ROAD", "BENCH.rod", bytes);
    ScopedCalcTransport use(calc);
    Expect(CalcConnect() == 1, "no link");
    const CalcCancelFlag cancel{false};
    CalcBytes answer;
    CalcBytes received;
    for (auto _ : state) {
        CalcRequestFile("ROAD", "BENCH.rod", kCalcStorageMemory);
        CalcRead(&answer);
        Expect(CalcReceiveBlocks(&received, cancel, {}).code == kCalcFinished, "receive failed");
        state.PauseTiming();
        calc.ClearLog();
        state.ResumeTiming();
    }
    Expect(received == bytes, "the file came changed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(ReceiveMiB)->Unit(benchmark::kMillisecond);

// A transport that keeps what is written (one copy) and answers every write with a fixed ACK.
class AckingTransport : public CalcTransport {
public:
    bool Open(std::string*) override { return true; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    bool Write(std::span<const unsigned char> packet) override {
        std::memcpy(kept_.data() + (offset_ % kept_.size()), packet.data(), packet.size());
        offset_ += kCalcBlockBytes;
        answered_ = true;
        return true;
    }
    int Read(std::span<unsigned char> buffer, std::chrono::milliseconds) override {
        if (!answered_) return 0;
        answered_ = false;
        std::memcpy(buffer.data(), ack_.data(), ack_.size());
        return static_cast<int>(ack_.size());
    }
    void Drain(std::chrono::milliseconds) override {}

private:
    const CalcBytes ack_ = CalcAckPacket();
    CalcBytes kept_ = CalcBytes(kFileBytes);
    std::size_t offset_ = 0;
    bool answered_ = false;
};

void BaselineMiB(benchmark::State& state) {
    const CalcBytes bytes = EveryByteValue();
    AckingTransport acking;
    CalcTransport& transport = acking;
    CalcBytes answer(kCalcReadBytes);
    for (auto _ : state) {
        for (std::size_t at = 0; at < bytes.size(); at += kCalcBlockBytes) {
            transport.Write(std::span(bytes).subspan(at, kCalcBlockBytes));
            const int count = transport.Read(answer, std::chrono::milliseconds(50));
            Expect(count == 6 && answer[0] == kCalcAck, "no ACK");
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(BaselineMiB)->Unit(benchmark::kMicrosecond);

} // namespace
