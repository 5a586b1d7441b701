#pragma once
// The project and record files store every integer and double most significant byte first. All
// reading and writing of those numbers goes through these helpers.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

static_assert(std::endian::native == std::endian::little,
              "the file helpers assume a little-endian host, as the stored byte order is reversed");

namespace ondrava {

inline std::uint16_t GetBigEndianUInt16(const unsigned char* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

inline std::uint32_t GetBigEndianUInt32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

inline std::int32_t GetBigEndianInt32(const unsigned char* p) {
    return static_cast<std::int32_t>(GetBigEndianUInt32(p));
}

inline std::uint64_t GetBigEndianUInt64(const unsigned char* p) {
    return (std::uint64_t(GetBigEndianUInt32(p)) << 32) | GetBigEndianUInt32(p + 4);
}

inline double GetBigEndianDouble(const unsigned char* p) {
    return std::bit_cast<double>(GetBigEndianUInt64(p));
}

inline void PutBigEndianUInt16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

inline void PutBigEndianUInt32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

inline void PutBigEndianInt32(unsigned char* p, std::int32_t v) {
    PutBigEndianUInt32(p, static_cast<std::uint32_t>(v));
}

inline void PutBigEndianUInt64(unsigned char* p, std::uint64_t v) {
    PutBigEndianUInt32(p, static_cast<std::uint32_t>(v >> 32));
    PutBigEndianUInt32(p + 4, static_cast<std::uint32_t>(v));
}

inline void PutBigEndianDouble(unsigned char* p, double v) {
    PutBigEndianUInt64(p, std::bit_cast<std::uint64_t>(v));
}

// Reverse the bytes of a value in place (the in-memory form of a stored number, and back).
template <typename T> void ReverseBytes(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    std::memcpy(&value, bytes, sizeof(T));
}

} // namespace ondrava
