#include "platform/printf_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace ondrava {
namespace {

enum class Length : unsigned char { kNone, kChar, kShort, kLong, kLongLong };

struct Conversion {
    char type = 0; // 'f', 'd', 'i', 'u' or 's'
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    Length length = Length::kNone;
    int width = 0;
    int precision = 6;
    bool hasPrecision = false;
};

// Widths and precisions beyond it are left to the C library.
constexpr int kMaxCount = 99;
// The longest "%.99f" of a finite double: 309 integer digits, the point and 99 decimals.
constexpr std::size_t kFixedDigits = 309 + 1 + kMaxCount;

// A width or precision (leading zeros allowed in a precision); false beyond kMaxCount.
bool ReadCount(const char*& p, int& count) {
    count = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        count = count * 10 + (*p - '0');
        if (count > kMaxCount) return false;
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
    if (*p == '.') {
        ++p;
        c.hasPrecision = true;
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
    // A text pads with blanks only; the sign and zero flags are for numbers.
    if (c.type == 's') return c.length == Length::kNone && !c.plus && !c.space && !c.zero;
    // A precision on an integer sets its least count of digits; left to the C library.
    return (c.type == 'd' || c.type == 'i' || c.type == 'u') && !c.hasPrecision;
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

constexpr std::uint64_t kPowersOfTen[] = {1ULL,
                                          10ULL,
                                          100ULL,
                                          1000ULL,
                                          10000ULL,
                                          100000ULL,
                                          1000000ULL,
                                          10000000ULL,
                                          100000000ULL,
                                          1000000000ULL,
                                          10000000000ULL,
                                          100000000000ULL,
                                          1000000000000ULL,
                                          10000000000000ULL,
                                          100000000000000ULL,
                                          1000000000000000ULL,
                                          10000000000000000ULL,
                                          100000000000000000ULL,
                                          1000000000000000000ULL,
                                          10000000000000000000ULL};
constexpr int kMaxExactPrecision = 19;

// The digits of a finite, non-negative value with `precision` decimals, for the values pages and
// files hold (below 2^52, rounded to fewer than 2^64 units of the last decimal): the value is m / 2^s
// exactly (m its 53-bit significand), so m 10^precision (below 2^117) divided by 2^s in 128-bit
// integers gives the units and the exact remainder, which rounds half to even. to_chars gets
// the same digits, several times slower. nullptr for the other values.
char* ExactFixedDigits(char* out, double value, int precision) {
    if (precision > kMaxExactPrecision) return nullptr;
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biasedExponent = static_cast<int>(bits >> 52);
    std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
    int shift = 1074; // subnormal
    if (biasedExponent != 0) {
        significand |= std::uint64_t{1} << 52;
        shift = 1075 - biasedExponent;
    }
    if (shift <= 0) return nullptr;
    using Wide = unsigned __int128;
    const Wide scaled = static_cast<Wide>(significand) * kPowersOfTen[precision];
    Wide units = 0; // beyond 127 bits of shift, below half a unit
    if (shift < 128) {
        units = scaled >> shift;
        const Wide rest = scaled - (units << shift);
        const Wide half = Wide{1} << (shift - 1);
        if (rest > half || (rest == half && (units & 1) != 0)) ++units;
    }
    if (units > std::numeric_limits<std::uint64_t>::max()) return nullptr;
    char digits[20];
    const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(units)).ptr - digits);
    if (precision == 0) return std::copy(digits, digits + count, out);
    if (count > precision) {
        out = std::copy(digits, digits + count - precision, out);
        *out++ = '.';
        return std::copy(digits + count - precision, digits + count, out);
    }
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, precision - count, '0');
    return std::copy(digits, digits + count, out);
}

void WriteFixed(std::string& out, const Conversion& c, double value, bool unsignedZero) {
    bool negative = std::signbit(value);
    if (!std::isfinite(value)) {
        WriteField(out, c, SignOf(c, negative), std::isnan(value) ? "nan" : "inf", false);
        return;
    }
    char digits[kFixedDigits];
    char* end = ExactFixedDigits(digits, std::fabs(value), c.precision);
    if (end == nullptr)
        end = std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::fixed, c.precision).ptr;
    const std::string_view text(digits, end - digits);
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
    // Written as read: a conversion left to the C library takes back what was written. The
    // arguments read before it were of the types the format names, so reading them was sound.
    const std::size_t start = out.size();
    va_list local;
    va_copy(local, args);
    bool written = true;
    for (const char* p = format;;) {
        const char* percent = std::strchr(p, '%');
        if (percent == nullptr) {
            out += p;
            break;
        }
        out.append(p, percent);
        p = percent + 1;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        Conversion c;
        if (!ReadConversion(p, c)) {
            written = false;
            break;
        }
        ++p;
        if (c.type == 's') {
            const char* text = va_arg(local, const char*);
            // What glibc writes for a null text depends on the precision: left to it.
            if (text == nullptr) {
                written = false;
                break;
            }
            // A precision takes at most that many bytes, as printf does (it may cut a GBK character).
            const std::size_t length = c.hasPrecision ? strnlen(text, static_cast<std::size_t>(c.precision))
                                                      : std::strlen(text);
            WriteField(out, c, 0, std::string_view(text, length), false);
        } else if (c.type == 'f') {
            WriteFixed(out, c, va_arg(local, double), unsignedZero);
        } else if (c.type == 'u') {
            WriteInteger(out, c, false, UnsignedArgument(c.length, &local));
        } else {
            const long long value = SignedArgument(c.length, &local);
            WriteInteger(out, c, value < 0, value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value);
        }
    }
    va_end(local);
    if (!written) out.resize(start);
    return written;
}

} // namespace ondrava
