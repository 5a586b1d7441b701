/*
 * Converts between GBK, UTF-8 and UTF-16, with UTF-16 as the middle step between the other two.
 * The UTF-8 side is worked out here bit by bit, while iconv does the GBK side. Where iconv stops
 * at a character, the GBK loops settle that one themselves, from the private-use table or as '?',
 * reset the descriptor and let iconv go on behind it. Descriptors belong to a thread, so
 * conversions in different threads share no state. The field functions at the end convert nothing:
 * they measure and copy GBK bytes without splitting a character.
 */
#include "platform/text_codec.h"

#include "platform/cp936_private_use.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>

namespace ondrava {
namespace {

[[noreturn]] void Fail(const char* reason) {
    std::fprintf(stderr, "Ondrava: %s\n", reason);
    std::abort();
}

// One iconv descriptor per direction and thread: opening one costs more than most conversions.
class IconvDescriptor {
public:
    IconvDescriptor(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // Without glibc's GBK converter no record name could be read or written faithfully; going on
        // would corrupt files, so stop with the reason.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) Fail("iconv has no converter between GBK and UTF-16");
    }
    ~IconvDescriptor() { iconv_close(cd_); }
    IconvDescriptor(const IconvDescriptor&) = delete;
    IconvDescriptor& operator=(const IconvDescriptor&) = delete;

    // The call with null buffers puts the descriptor back in its initial state, so nothing of an
    // earlier conversion, or of one that stopped at an error, carries over.
    iconv_t Fresh() {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

private:
    iconv_t cd_;
};

iconv_t GbkDecoder() {
    // Opened at the thread's first use and closed when the thread ends. The byte order is named
    // because plain "UTF-16" would bring a byte-order mark into the output; the callers' casts to
    // and from char16_t rely on the machine being little-endian too.
    thread_local IconvDescriptor descriptor("UTF-16LE", "GBK");
    return descriptor.Fresh();
}

iconv_t GbkEncoder() {
    thread_local IconvDescriptor descriptor("GBK", "UTF-16LE");
    return descriptor.Fresh();
}

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsAscii(std::u16string_view s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; });
}

// Each byte after the first carries six bits. U+4E2D takes the three-byte branch: 4 gives E4, 38
// gives B8 and 2D gives AD.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::size_t DecodeUtf8Sequence(std::string_view bytes, char32_t& cp) {
    if (bytes.empty()) return 0;
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // Checks the length before reading, so a sequence cut off by the end of the text yields 0
    // instead of a read past it.
    auto cont = [&](std::size_t i) { return i < bytes.size() && (at(i) & 0xC0) == 0x80; };
    unsigned char b0 = at(0);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    // C0 and C1 are left out because they could begin nothing but overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (!cont(1)) return 0;
        cp = ((b0 & 0x1Fu) << 6) | (at(1) & 0x3Fu);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        // E0 9F BF would give U+07FF, which two bytes already hold.
        if (b0 == 0xE0 && at(1) < 0xA0) return 0; // overlong
        if (b0 == 0xED && at(1) > 0x9F) return 0; // surrogate
        cp = ((b0 & 0x0Fu) << 12) | ((at(1) & 0x3Fu) << 6) | (at(2) & 0x3Fu);
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (b0 == 0xF0 && at(1) < 0x90) return 0; // overlong
        if (b0 == 0xF4 && at(1) > 0x8F) return 0; // above U+10FFFF
        cp = ((b0 & 0x07u) << 18) | ((at(1) & 0x3Fu) << 12) | ((at(2) & 0x3Fu) << 6) | (at(3) & 0x3Fu);
        return 4;
    }
    return 0;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: a four-byte sequence gives two units, and the shorter ones and a
    // malformed byte give one.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        std::size_t n = DecodeUtf8Sequence(utf8.substr(i), cp);
        // Skipping a single byte keeps whatever follows a broken sequence: E4 41 gives U+FFFD and
        // then "A".
        if (n == 0) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // Beyond U+FFFF the value less 0x10000 is split into two halves of ten bits: U+1F600
        // leaves F600, giving D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += n;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 3);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char16_t c = utf16[i];
        if (IsHighSurrogate(c) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            // The reverse of the split in Utf8ToUtf16: D83D DE00 gives F400 + 200 + 10000 = 1F600.
            // The extra step of i passes the low half, which would otherwise be taken for an
            // unpaired one.
            AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

std::u16string GbkToUtf16(std::string_view gbk) {
    if (IsAscii(gbk)) return std::u16string(gbk.begin(), gbk.end());
    // GBK never yields more UTF-16 units than it has bytes.
    std::u16string out(gbk.size(), u'\0');
    iconv_t cd = GbkDecoder();
    char* in = const_cast<char*>(gbk.data());
    std::size_t inLeft = gbk.size();
    char* outPtr = reinterpret_cast<char*>(out.data());
    std::size_t outLeft = out.size() * sizeof(char16_t);
    // Writes a unit where iconv left off and moves the same pointer and count, so the next iconv
    // call continues right behind it.
    auto emit = [&](char16_t c) {
        std::copy_n(reinterpret_cast<const char*>(&c), sizeof c, outPtr);
        outPtr += sizeof c;
        outLeft -= sizeof c;
    };
    while (inLeft > 0) {
        // Any result but -1 means the whole input was converted. On an error iconv has already
        // stored what came before and leaves `in` at the character it could not take.
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) Fail("GBK decoding outgrew its bound");
        auto lead = static_cast<unsigned char>(in[0]);
        // A lead byte at the very end gets trail 0, which fails the pair test, so it is handled as
        // a single byte.
        auto trail = inLeft >= 2 ? static_cast<unsigned char>(in[1]) : 0;
        // A pair of a lead and a trail byte is one character even when nothing is assigned to it: its
        // trail byte must never come back as a character of its own. Any other byte stands alone.
        bool pair = lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
        char16_t pua = pair ? Cp936PrivateUseChar(lead, trail) : 0;
        // A pair without a private-use character gives one '?' for its two bytes. In 81 20 the
        // second byte is no trail byte, so the '?' stands for 81 alone and the space is decoded
        // next.
        emit(pua != 0 ? pua : u'?');
        in += pair ? 2 : 1;
        inLeft -= pair ? 2 : 1;
        cd = GbkDecoder();
    }
    // The buffer was sized for one unit per byte; two-byte characters leave a tail of zeros to cut
    // off.
    out.resize((outPtr - reinterpret_cast<char*>(out.data())) / sizeof(char16_t));
    return out;
}

std::string Utf16ToGbk(std::u16string_view utf16) {
    if (IsAscii(utf16)) return std::string(utf16.begin(), utf16.end());
    // A UTF-16 unit never takes more than two GBK bytes.
    std::string out(utf16.size() * 2, '\0');
    iconv_t cd = GbkEncoder();
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(utf16.data()));
    std::size_t inLeft = utf16.size() * sizeof(char16_t);
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) Fail("GBK encoding outgrew its bound");
        char16_t c;
        std::copy_n(in, sizeof c, reinterpret_cast<char*>(&c));
        // A whole surrogate pair is skipped as one character and so gives one '?', not two; an
        // unpaired half is skipped by itself.
        std::size_t units = 1;
        if (IsHighSurrogate(c) && inLeft >= 2 * sizeof c) {
            char16_t next;
            std::copy_n(in + sizeof c, sizeof next, reinterpret_cast<char*>(&next));
            if (IsLowSurrogate(next)) units = 2;
        }
        // The table is asked about a single unit, so its answer for the high half of a surrogate
        // pair must not be used.
        if (auto pair = Cp936PrivateUsePair(c); pair && units == 1) {
            *outPtr++ = static_cast<char>(pair->lead);
            *outPtr++ = static_cast<char>(pair->trail);
            outLeft -= 2;
        } else {
            *outPtr++ = '?'; // a character GBK cannot hold
            --outLeft;
        }
        in += units * sizeof c;
        inLeft -= std::min(inLeft, units * sizeof c);
        cd = GbkEncoder();
    }
    out.resize(outPtr - out.data());
    return out;
}

std::string GbkToUtf8(std::string_view gbk) {
    if (IsAscii(gbk)) return std::string(gbk);
    return Utf16ToUtf8(GbkToUtf16(gbk));
}

std::string Utf8ToGbk(std::string_view utf8) {
    // ASCII text has the same bytes in both encodings and skips both conversions.
    if (IsAscii(utf8)) return std::string(utf8);
    return Utf16ToGbk(Utf8ToUtf16(utf8));
}

// Walks from the start because a trail byte can look like a lead byte or a letter, so a boundary
// cannot be told from the end. D6 D0 CE C4 with maxBytes 3 gives 2: the second character would
// need 4.
std::size_t GbkFitLength(std::string_view gbk, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < gbk.size()) {
        auto b = static_cast<unsigned char>(gbk[i]);
        std::size_t width = (b >= 0x81 && b <= 0xFE) ? 2 : 1;
        // A lead byte with nothing after it is half a character: it never goes into a field.
        if (width == 2 && i + 1 >= gbk.size()) break;
        if (i + width > maxBytes) break;
        i += width;
    }
    return i;
}

std::string CutGbk(std::string_view gbk, std::size_t maxBytes) {
    return std::string(gbk.substr(0, GbkFitLength(gbk, maxBytes)));
}

void CopyName(char* field, std::size_t size, std::string_view gbk) {
    // A size of 0 would make size - 1 below wrap round to a huge limit.
    if (field == nullptr || size == 0) return;
    // Clearing the whole field first also removes the rest of a longer name it held before, which
    // would otherwise be stored with the record.
    std::memset(field, 0, size);
    // An empty view may carry no pointer at all, which memcpy must not be given.
    const std::size_t length = GbkFitLength(gbk, size - 1);
    if (length > 0) std::memcpy(field, gbk.data(), length);
}

// The result points into the field itself, so it holds only as long as the field exists and keeps
// its bytes.
std::string_view FieldText(const char* field, std::size_t size) {
    return std::string_view(field, strnlen(field, size));
}

} // namespace ondrava
