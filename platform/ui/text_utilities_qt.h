#pragma once
// The Qt side of the text utilities: interface strings to and from GBK record fields and data
// texts, and message boxes from interface strings.

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

// GBK text (a record field's, a data text's) as interface text. Bytes that are no GBK character
// become '?'.
QString AnsiToQString(std::string_view ansi);
// A fixed-size GBK record field as interface text: its bytes up to the first zero, or all `size`
// of them, since a field that is full need not end in a zero.
QString AnsiFieldToQString(const char* field, std::size_t size);
template <std::size_t N> QString AnsiFieldToQString(const char (&field)[N]) {
    return AnsiFieldToQString(field, N);
}
// Interface text in GBK. Characters GBK cannot hold become one '?' each (a surrogate pair is one
// character).
std::string QStringToAnsi(const QString& text);

// Converts interface text to GBK for a record field or a data text and copies it with its
// terminating zero into dest. When maxLen > 0 the text is cut to at most maxLen bytes on a whole
// character; dest must hold maxLen + 1 bytes then (or the whole converted text when maxLen <= 0).
// Not for file paths: a path stays UTF-8 and goes to the file functions through QFile::encodeName.
char* CStringToAnsi(QString text, char* dest, int maxLen);

int MessageBoxCString(QString text, unsigned type);
