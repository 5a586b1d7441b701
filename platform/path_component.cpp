/*
 * Judges a name by its bytes alone, without asking the file system.
 */
#include "platform/path_component.h"

namespace ondrava {

bool IsSinglePathComponent(std::string_view utf8Name) {
    if (utf8Name.empty() || utf8Name == "." || utf8Name == "..") return false;
    for (char c : utf8Name) {
        // As a signed char, a UTF-8 byte from 0x80 up would be negative and count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

} // namespace ondrava
