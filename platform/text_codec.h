#pragma once
// Conversions between the program's fixed "ANSI code page" (GBK, code page 936), UTF-8 and UTF-16.
//
// GBK is fixed whatever the process locale, so records, project files and data files keep their
// bytes exactly. Characters that GBK cannot hold become '?', as the Windows default character does;
// malformed input never aborts a conversion: each undecodable byte becomes '?' (or U+003F) and the
// conversion goes on with the next byte.

#include <cstddef>
#include <string>
#include <string_view>

namespace ondrava {

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
std::u16string GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::u16string_view utf16);

// UTF-8 <-> UTF-16. Malformed UTF-8 bytes and unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Length of one well-formed UTF-8 sequence at the start of `bytes` (1 to 4), storing its code point;
// 0 when the bytes there are not a well-formed sequence (overlong forms, surrogates and code points
// above U+10FFFF are not well-formed).
std::size_t DecodeUtf8Sequence(std::string_view bytes, char32_t& codePoint);

// The longest prefix of GBK text, in bytes, that is at most maxBytes long and ends on a whole
// character. Names go into fixed-size record fields; a lone lead byte there would corrupt the next
// character whoever reads the field.
std::size_t GbkFitLength(std::string_view gbk, std::size_t maxBytes);
std::string CutGbk(std::string_view gbk, std::size_t maxBytes);

// Copies a GBK name into a fixed record field of `size` bytes: the name's longest whole-character
// prefix of at most size - 1 bytes (GbkFitLength), every byte after it NUL, so the field always ends
// in a terminator.
void CopyName(char* field, std::size_t size, std::string_view gbk);
// The text a fixed record field of `size` bytes holds: its bytes up to the first NUL, all of them
// when a damaged field has none.
std::string_view FieldText(const char* field, std::size_t size);

} // namespace ondrava
