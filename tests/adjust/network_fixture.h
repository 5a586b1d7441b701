/*
 * Builds name-bearing records and round-trips files as raw bytes; SetName, which Known uses,
 * copies bytes without conversion, so a caller wanting GBK passes the result of Gbk.
 */
#pragma once
// Small helpers for the network store tests: records with names, GBK text, whole files.

#include "files/record_file.h"
#include "platform/text_codec.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace ondrava::test {

inline std::string Gbk(std::string_view utf8) {
    return Utf8ToGbk(utf8);
}

// Keeps the last byte zero by copying at most N - 1 bytes: with N = 4, "BM12" is stored as "BM1".
// The cut counts bytes, not characters.
template <std::size_t N> void SetName(char (&field)[N], std::string_view name) {
    std::memset(field, 0, N);
    std::memcpy(field, name.data(), std::min(name.size(), N - 1));
}

inline COORDINATE Known(std::string_view name, double x, double y, double z) {
    COORDINATE point{};
    SetName(point.Name, name);
    point.X = x;
    point.Y = y;
    point.Z = z;
    return point;
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace ondrava::test
