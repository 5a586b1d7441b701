#pragma once
// Crossing between the program's encodings, and message boxes from 8-bit text.
//
// "ANSI" is the program's fixed code page 936 (GBK); record fields, data files and many built-in
// messages are GBK bytes. JSON exchange files are UTF-8; the interface is UTF-16. File paths are not
// converted at all: on Linux they are UTF-8 bytes and go to the file functions as they are.

#include <optional>
#include <string>
#include <string_view>

std::string Utf8ToAnsi(std::string_view utf8);
std::string AnsiToUtf8(std::string_view ansi);

// Reads a whole text file and returns it as GBK: a UTF-8 file is converted, anything else is returned
// as it is. No result when the file cannot be opened or read, or is empty. `path` is a UTF-8 path.
std::optional<std::string> ReadTextFileAsAnsi(const std::string& path);

// Shows a message box from GBK text. Returns the button pressed, or 0 when the text holds nothing to
// show (nothing is shown then). Pairs of the two user-defined areas (lead AA-AF or F8-FE with a trail
// A1-FE) are dropped; every other GBK character is shown, unassigned pairs of the symbol rows and the
// third user-defined area (A140-A7A0) as the private-use code points code page 936 gives them. A lead
// byte without its trail byte is dropped; ASCII is shown as it is.
int MessageBoxGB2312(const char* text, unsigned type);

int MessageBoxWide(const char16_t* text, unsigned type);

namespace ondrava {

// The decision and conversion of ReadTextFileAsAnsi on bytes already read. The bytes are UTF-8 when
// they start with a UTF-8 byte-order mark (which is dropped), or when all of them are well-formed
// UTF-8 with at least one multi-byte sequence. Otherwise they are GBK. A GBK text can look like UTF-8
// for a few bytes (路 is C2 B7), so no decision rests on the first high bytes alone.
bool LooksLikeUtf8(std::string_view bytes);
std::string TextBytesToAnsi(std::string_view bytes);

// The UTF-16 text MessageBoxGB2312 shows for `text` (empty: nothing to show).
std::u16string DecodeGb2312Message(std::string_view text);

} // namespace ondrava
