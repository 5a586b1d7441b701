#include "drawing/dxf_memory_writer.h"

#include "platform/huge_pages.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace ondrava {
namespace {

// The group code right-aligned in three columns, as the file writer puts it, and its line end.
char* PutGroupCode(char* out, int gc) {
    if (gc < 10) {
        *out++ = ' ';
        *out++ = ' ';
    } else if (gc < 100) {
        *out++ = ' ';
    }
    out = std::to_chars(out, out + 12, gc).ptr;
    *out++ = '\n';
    return out;
}

} // namespace

// The file writer's base opens the name given; an empty name opens nothing.
DxfMemoryWriter::DxfMemoryWriter(DL_Codes::version version) : DL_WriterA("", version) {}

void DxfMemoryWriter::Reserve(std::size_t bytes) {
    if (bytes <= text_.capacity()) return;
    std::string room;
    room.reserve(bytes);
    PreferHugePages(room.data(), room.capacity());
    room.append(text_);
    text_.swap(room);
}

// Fixed notation with 16 decimals (6 for minimal R12), then the zeros at the end cut away, one digit
// after the point kept: "2.0", "0.1", "-6.35". The largest double takes 309 digits before the point.
void DxfMemoryWriter::dxfReal(int gc, double value) const {
    char line[16 + std::numeric_limits<double>::max_exponent10 + 40];
    char* const digits = PutGroupCode(line, gc);
    const int precision = version == DL_Codes::AC1009_MIN ? 6 : 16;
    char* end = std::to_chars(digits, line + sizeof line - 1, value, std::chars_format::fixed, precision).ptr;
    if (const char* point = static_cast<const char*>(std::memchr(digits, '.', end - digits))) {
        char* keep = const_cast<char*>(point) + 2;
        for (char* c = keep; c < end; ++c)
            if (*c != '0') keep = c + 1;
        if (keep < end) end = keep;
    }
    *end++ = '\n';
    text_.append(line, end);
}

void DxfMemoryWriter::dxfInt(int gc, int value) const {
    char line[32];
    char* end = std::to_chars(PutGroupCode(line, gc), line + sizeof line - 1, value).ptr;
    *end++ = '\n';
    text_.append(line, end);
}

// Upper-case hexadecimal of the 32 bits (handles).
void DxfMemoryWriter::dxfHex(int gc, int value) const {
    char line[32];
    char* const digits = PutGroupCode(line, gc);
    char* end = std::to_chars(digits, line + sizeof line - 1, static_cast<unsigned>(value), 16).ptr;
    for (char* c = digits; c < end; ++c)
        if (*c >= 'a' && *c <= 'f') *c = static_cast<char>(*c - 'a' + 'A');
    *end++ = '\n';
    text_.append(line, end);
}

void DxfMemoryWriter::dxfString(int gc, const char* value) const {
    char code[16];
    text_.append(code, PutGroupCode(code, gc));
    if (value != nullptr) text_ += value;
    text_ += '\n';
}

void DxfMemoryWriter::dxfString(int gc, const std::string& value) const {
    char code[16];
    text_.append(code, PutGroupCode(code, gc));
    text_ += value;
    text_ += '\n';
}

} // namespace ondrava
