/*
 * Converts between QString and GBK by way of UTF-16, the form QString holds, leaving the character
 * mapping to the text codec.
 */
#include "platform/ui/text_utilities_qt.h"

#include "platform/message_sink.h"
#include "platform/text_codec.h"

#include <cstring>

QString AnsiToQString(std::string_view ansi) {
    return QString::fromStdU16String(ondrava::GbkToUtf16(ansi));
}

QString AnsiFieldToQString(const char* field, std::size_t size) {
    return AnsiToQString(std::string_view(field, strnlen(field, size)));
}

std::string QStringToAnsi(const QString& text) {
    return ondrava::Utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                   static_cast<std::size_t>(text.size())));
}

char* CStringToAnsi(QString text, char* dest, int maxLen) {
    std::string gbk = QStringToAnsi(text);
    // With maxLen 3 and two double-byte characters, 2 bytes are copied and the zero lands at
    // dest[2].
    std::size_t length =
        maxLen > 0 ? ondrava::GbkFitLength(gbk, static_cast<std::size_t>(maxLen)) : gbk.size();
    std::memcpy(dest, gbk.data(), length);
    dest[length] = '\0';
    return dest;
}

int MessageBoxCString(QString text, unsigned type) {
    // The message sink gets UTF-8 here, not GBK.
    return ondrava::ShowMessage(text.toStdString(), type);
}
