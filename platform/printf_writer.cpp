#include "platform/printf_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace ondrava {
namespace {

enum class Length : unsigned char { kNone, kChar, kShort, kLong, kLongLong };

struct Conversion {
    char type = 0; // 'f', 'd', 'i' or 'u'; 0 for the literal text after the last conversion
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    Length length = Length::kNone;
    int width = 0;
    int precision = 6;
};

// A conversion and the literal text written before it.
struct Piece {
    std::string_view literal;
    Conversion conversion;
};

constexpr int kMaxPieces = 32;
constexpr int kMaxWidth = 99;
// The longest "%.99f" of a finite double: 309 integer digits, the point and 99 decimals.
constexpr std::size_t kFixedDigits = 309 + 1 + kMaxWidth;

// A width or precision (leading zeros allowed in a precision); false beyond kMaxWidth.
bool ReadCount(const char*& p, int& count) {
    count = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        count = count * 10 + (*p - '0');
        if (count > kMaxWidth) return false;
    }
    return true;
}

// Reads one conversion after its '%'; false for one this writer leaves to the C library.
bool ReadConversion(const char*& p, Conversion& c) {
    for (;; ++p) {
        if (*p == '-') c.left = true;
        else if (*p == '+') c.plus = true;
        else if (*p == ' ') c.space = true;
        else if (*p == '0') c.zero = true;
        else break;
    }
    if (!ReadCount(p, c.width)) return false;
    bool precision = false;
    if (*p == '.') {
        ++p;
        precision = true;
        if (!ReadCount(p, c.precision)) return false;
    }
    if (p[0] == 'h') {
        c.length = p[1] == 'h' ? Length::kChar : Length::kShort;
        p += c.length == Length::kChar ? 2 : 1;
    } else if (p[0] == 'l') {
        c.length = p[1] == 'l' ? Length::kLongLong : Length::kLong;
        p += c.length == Length::kLongLong ? 2 : 1;
    }
    c.type = *p;
    if (c.type == 'f') return c.length == Length::kNone || c.length == Length::kLong;
    // A precision on an integer sets its least count of digits; left to the C library.
    return (c.type == 'd' || c.type == 'i' || c.type == 'u') && !precision;
}

// The format's pieces, or -1 when it holds anything but literal text, "%%" and the conversions
// ReadConversion takes.
int Split(const char* format, Piece (&pieces)[kMaxPieces]) {
    int count = 0;
    const char* literal = format;
    for (const char* p = format;;) {
        const char* percent = std::strchr(p, '%');
        if (percent == nullptr) {
            if (*literal == 0) return count;
            if (count == kMaxPieces) return -1;
            pieces[count++] = {std::string_view(literal), Conversion{}};
            return count;
        }
        if (count == kMaxPieces) return -1;
        p = percent + 1;
        if (*p == '%') {
            // "%%": the literal text runs to the first '%', which stands for both.
            pieces[count++] = {std::string_view(literal, p - literal), Conversion{}};
            literal = p = p + 1;
            continue;
        }
        Conversion conversion;
        if (!ReadConversion(p, conversion)) return -1;
        pieces[count++] = {std::string_view(literal, percent - literal), conversion};
        literal = p = p + 1;
    }
}

char SignOf(const Conversion& c, bool negative) {
    return negative ? '-' : c.plus ? '+' : c.space ? ' ' : 0;
}

// The sign and text of a number, padded to the conversion's width: blanks on the right under '-',
// zeros after the sign under '0' (not for "nan" and "inf"), else blanks on the left.
void WriteField(std::string& out, const Conversion& c, char sign, std::string_view text, bool zeroPad) {
    const std::size_t length = text.size() + (sign != 0 ? 1 : 0);
    const std::size_t width = static_cast<std::size_t>(c.width);
    const std::size_t pad = width > length ? width - length : 0;
    if (!c.left && !(c.zero && zeroPad)) out.append(pad, ' ');
    if (sign != 0) out += sign;
    if (!c.left && c.zero && zeroPad) out.append(pad, '0');
    out += text;
    if (c.left) out.append(pad, ' ');
}

void WriteFixed(std::string& out, const Conversion& c, double value, bool unsignedZero) {
    bool negative = std::signbit(value);
    if (!std::isfinite(value)) {
        WriteField(out, c, SignOf(c, negative), std::isnan(value) ? "nan" : "inf", false);
        return;
    }
    char digits[kFixedDigits];
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::fixed, c.precision);
    const std::string_view text(digits, r.ptr - digits);
    if (negative && unsignedZero && text.find_first_not_of("0.") == std::string_view::npos) negative = false;
    WriteField(out, c, SignOf(c, negative), text, true);
}

void WriteInteger(std::string& out, const Conversion& c, bool negative, unsigned long long magnitude) {
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, magnitude);
    // '+' and ' ' are for signed conversions only.
    WriteField(out, c, c.type == 'u' ? 0 : SignOf(c, negative), std::string_view(digits, r.ptr - digits), true);
}

// The arguments are read through a pointer, so that what one helper reads is gone for the next.
long long SignedArgument(Length length, va_list* args) {
    switch (length) {
    case Length::kChar: return static_cast<signed char>(va_arg(*args, int));
    case Length::kShort: return static_cast<short>(va_arg(*args, int));
    case Length::kLong: return va_arg(*args, long);
    case Length::kLongLong: return va_arg(*args, long long);
    case Length::kNone: break;
    }
    return va_arg(*args, int);
}

unsigned long long UnsignedArgument(Length length, va_list* args) {
    switch (length) {
    case Length::kChar: return static_cast<unsigned char>(va_arg(*args, int));
    case Length::kShort: return static_cast<unsigned short>(va_arg(*args, int));
    case Length::kLong: return va_arg(*args, unsigned long);
    case Length::kLongLong: return va_arg(*args, unsigned long long);
    case Length::kNone: break;
    }
    return va_arg(*args, unsigned);
}

} // namespace

bool AppendPrintf(std::string& out, const char* format, va_list args, bool unsignedZero) {
    Piece pieces[kMaxPieces];
    const int count = Split(format, pieces);
    if (count < 0) return false;
    va_list local;
    va_copy(local, args);
    for (int i = 0; i < count; ++i) {
        const Conversion& c = pieces[i].conversion;
        out += pieces[i].literal;
        if (c.type == 'f') {
            WriteFixed(out, c, va_arg(local, double), unsignedZero);
        } else if (c.type == 'u') {
            WriteInteger(out, c, false, UnsignedArgument(c.length, &local));
        } else if (c.type != 0) {
            const long long value = SignedArgument(c.length, &local);
            WriteInteger(out, c, value < 0, value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value);
        }
    }
    va_end(local);
    return true;
}

} // namespace ondrava
