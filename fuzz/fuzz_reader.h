#pragma once
// Takes a fuzz input apart field by field: a field is taken whole or not at all.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ondrava::fuzz {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Copies the next n bytes to out; false (out untouched) when fewer are left.
    bool Take(void* out, std::size_t n) {
        if (size_ - pos_ < n) return false;
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    bool AtEnd() const { return pos_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace ondrava::fuzz
