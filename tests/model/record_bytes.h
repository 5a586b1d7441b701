#pragma once
// Byte-level helpers for the route store tests: hex text of record images and random images.

#include "model/record_array.h"
#include "model/records.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ondrava::test {

using Bytes = std::vector<unsigned char>;

// "80 4F BF" -> {0x80, 0x4F, 0xBF}; a token "BFx9" repeats a byte nine times.
inline Bytes ParseHex(std::string_view text) {
    Bytes bytes;
    std::string token;
    auto flush = [&] {
        if (token.empty()) return;
        unsigned value = 0;
        int repeat = 1;
        if (std::sscanf(token.c_str(), "%2xx%d", &value, &repeat) < 1) value = 0;
        bytes.insert(bytes.end(), repeat, static_cast<unsigned char>(value));
        token.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '|')
            flush();
        else
            token += c;
    }
    flush();
    return bytes;
}

inline Bytes BytesOf(const void* data, std::size_t size) {
    auto* p = static_cast<const unsigned char*>(data);
    return Bytes(p, p + size);
}

template <typename Record> Bytes BytesOf(const Record& record) {
    return BytesOf(&record, sizeof record);
}

inline std::string Hex(const Bytes& bytes) {
    std::string text;
    char cell[4];
    for (unsigned char b : bytes) {
        std::snprintf(cell, sizeof cell, "%02X ", b);
        text += cell;
    }
    return text;
}

inline Bytes RandomImage(std::mt19937& random, int size) {
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes image(size);
    for (auto& b : image)
        b = static_cast<unsigned char>(byte(random));
    return image;
}

// A plain record of the kind with random bytes (any bit pattern is a valid image).
template <typename Record> Record RandomRecord(std::mt19937& random) {
    Record record;
    Bytes image = RandomImage(random, sizeof record);
    std::memcpy(&record, image.data(), sizeof record);
    return record;
}

// Puts a container into block mode over `block`, which holds `count` stored images and stays with the
// caller, as a holder of a block would hand it over.
inline void ViewAsBlock(CRecordArray& list, Bytes& block, int count) {
    list.SetSize(1);
    list.items[0] = block.data();
    list.blockCount = count;
}

} // namespace ondrava::test
