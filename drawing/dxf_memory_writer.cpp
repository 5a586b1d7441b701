#include "drawing/dxf_memory_writer.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace ondrava {

// The file writer's base opens the name given; an empty name opens nothing.
DxfMemoryWriter::DxfMemoryWriter(DL_Codes::version version) : DL_WriterA("", version) {}

// Right-aligned in three columns, as the file writer puts it.
void DxfMemoryWriter::GroupCode(int gc) const {
    if (gc < 10)
        text_ += "  ";
    else if (gc < 100)
        text_ += ' ';
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, gc).ptr;
    text_.append(digits, end);
    text_ += '\n';
}

// Fixed notation with 16 decimals (6 for minimal R12), then the zeros at the end cut away, one digit
// after the point kept: "2.0", "0.1", "-6.35". The largest double takes 309 digits before the point.
void DxfMemoryWriter::dxfReal(int gc, double value) const {
    char digits[std::numeric_limits<double>::max_exponent10 + 40];
    const int precision = version == DL_Codes::AC1009_MIN ? 6 : 16;
    char* end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision).ptr;
    if (const char* point = static_cast<const char*>(std::memchr(digits, '.', end - digits))) {
        char* keep = const_cast<char*>(point) + 2;
        for (char* c = keep; c < end; ++c)
            if (*c != '0') keep = c + 1;
        if (keep < end) end = keep;
    }
    GroupCode(gc);
    text_.append(digits, end);
    text_ += '\n';
}

void DxfMemoryWriter::dxfInt(int gc, int value) const {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    GroupCode(gc);
    text_.append(digits, end);
    text_ += '\n';
}

// Upper-case hexadecimal of the 32 bits (handles).
void DxfMemoryWriter::dxfHex(int gc, int value) const {
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned>(value), 16).ptr;
    for (char* c = digits; c < end; ++c)
        if (*c >= 'a' && *c <= 'f') *c = static_cast<char>(*c - 'a' + 'A');
    GroupCode(gc);
    text_.append(digits, end);
    text_ += '\n';
}

void DxfMemoryWriter::dxfString(int gc, const char* value) const {
    GroupCode(gc);
    if (value != nullptr) text_ += value;
    text_ += '\n';
}

void DxfMemoryWriter::dxfString(int gc, const std::string& value) const {
    GroupCode(gc);
    text_ += value;
    text_ += '\n';
}

} // namespace ondrava
