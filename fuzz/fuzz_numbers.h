#pragma once
// Numbers for the targets of the computing engines: each is a tag byte and eight bytes, read as the
// raw double, as a value in the range the caller expects (so that most inputs reach the paths a
// surveyor's values take), or as one of the target's awkward values.

#include "fuzz/fuzz_reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

namespace ondrava::fuzz {

// A property the target checks: when it does not hold, the fuzzer sees a crash.
inline void Check(bool condition) {
    if (!condition) std::abort();
}

class Numbers {
public:
    Numbers(const std::uint8_t* data, std::size_t size, std::span<const double> awkward)
        : reader_(data, size), awkward_(awkward) {}
    bool AtEnd() const { return reader_.AtEnd(); }

    double Next(double low, double high) {
        std::uint8_t tag = 0;
        std::uint64_t bits = 0;
        reader_.Take(&tag, 1);
        reader_.Take(&bits, 8);
        switch (tag % 4) {
        case 0: {
            double raw = 0;
            static_assert(sizeof raw == sizeof bits);
            std::memcpy(&raw, &bits, sizeof raw);
            return raw;
        }
        case 1:
            return awkward_.empty() ? 0.0 : awkward_[bits % awkward_.size()];
        default:
            return low + (high - low) * (static_cast<double>(bits >> 11) / 9007199254740992.0);
        }
    }
    int Byte() {
        std::uint8_t b = 0;
        reader_.Take(&b, 1);
        return b;
    }

private:
    Reader reader_;
    std::span<const double> awkward_;
};

} // namespace ondrava::fuzz
