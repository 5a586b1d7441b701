// A whole file receive (starting step, worker, file write) against a calculator that answers each
// packet of the program with the next answer taken from the fuzz input. Nothing may crash, the
// worker reports exactly one end, and a file is written only for a finished receive.
//
// Input: one byte for how the calculator's bytes are cut into reads (0: one answer a read, else
// reads of at most that many bytes), then one answer after another: a kind byte (low two bits: 0
// silence; 1 the bytes as they are; 2 and 3 the bytes with their last two replaced by the right
// checksum, so that whole packets are easy to reach), a 16-bit length (little end first) and the
// bytes. When the answers run out the calculator is silent.

#include "calclink/calc_link.h"
#include "calclink/calc_transfer.h"
#include "calclink/calc_transport.h"
#include "platform/message_sink.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "fuzz/fuzz_reader.h"
#include "fuzz/in_memory_writes.h"

namespace {

using namespace ondrava;

class ReplayCalculator : public CalcTransport {
public:
    void Load(const std::uint8_t* data, std::size_t size) {
        answers_.clear();
        pending_.clear();
        fuzz::Reader reader(data, size);
        std::uint8_t split = 0;
        reader.Take(&split, 1);
        split_ = split;
        std::uint8_t kind = 0;
        while (reader.Take(&kind, 1)) {
            std::uint8_t length[2] = {0, 0};
            if ((kind & 3) == 0) {
                answers_.emplace_back();
                continue;
            }
            if (!reader.Take(length, 2)) break;
            CalcBytes answer(length[0] | (length[1] << 8));
            if (!answer.empty() && !reader.Take(answer.data(), answer.size())) break;
            if ((kind & 2) != 0 && answer.size() >= 3) CalcChecksum(answer.data(), answer.size() - 2);
            answers_.push_back(std::move(answer));
        }
    }

    bool Open(std::string* name) override {
        open_ = true;
        if (name != nullptr) *name = "replayed calculator";
        return true;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool Write(std::span<const unsigned char>) override {
        if (!open_) return false;
        if (!answers_.empty()) {
            pending_.insert(pending_.end(), answers_.front().begin(), answers_.front().end());
            answers_.pop_front();
        }
        return true;
    }
    int Read(std::span<unsigned char> buffer, std::chrono::milliseconds slice) override {
        if (!open_) return -1;
        if (pending_.empty()) {
            clock_ += slice;
            return 0;
        }
        std::size_t count = std::min(pending_.size(), buffer.size());
        if (split_ != 0) count = std::min<std::size_t>(count, split_);
        std::copy_n(pending_.begin(), count, buffer.begin());
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
        return static_cast<int>(count);
    }
    void Drain(std::chrono::milliseconds) override { pending_.clear(); }
    std::chrono::steady_clock::time_point Now() override { return clock_; }

private:
    std::deque<CalcBytes> answers_;
    std::deque<unsigned char> pending_;
    std::uint8_t split_ = 0;
    bool open_ = false;
    std::chrono::steady_clock::time_point clock_{};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ReplayCalculator calculator;
    static const bool installed = [] {
        fuzz::SendWritesToMemory();
        InstallMessageHandler([](const MessageRequest& m) { return CautiousAnswer(m.type); });
        InstallCalcTransport(&calculator);
        return true;
    }();
    (void)installed;

    calculator.Load(data, size);
    fuzz::LastWrittenFile().assign(1, 0xAA);
    int ends = 0;
    int lastCode = 0;
    {
        CalcTransfer transfer([&](int code, std::int64_t value) {
            if (code == kCalcProgress) {
                if (value < 0 || value > 100) std::abort();
                return;
            }
            ++ends;
            lastCode = code;
        });
        const int started = CalcReceiveFile(transfer, "ROAD", "DESIGN.rod", "/nonexistent-ondrava-fuzz/DESIGN.rod", "");
        transfer.Join();
        if (started != (ends == 1 ? 1 : 0) || ends > 1) std::abort();
        if (started == 1 && transfer.End().code != lastCode) std::abort();
        // The probe of the starting step opens a file and writes nothing; only a finished receive
        // writes bytes.
        const CalcBytes& written = fuzz::LastWrittenFile();
        const bool finished = started == 1 && lastCode == kCalcFinished;
        if (!finished && !written.empty() && written != CalcBytes(1, 0xAA)) std::abort();
        if (finished && written.size() > kCalcMaxReceiveBytes) std::abort();
    }
    CalcClose();
    return 0;
}
