#pragma once
// Text as the road-design view and its panes move it between the interface and the records: the
// view's own UTF-8 literals, GBK names written into fixed record fields (read back with
// AnsiFieldToQString), and messages to the user. Shared by the view's files, with the test of a
// page code against a range of codes.

#include "model/route.h"
#include "platform/message_sink.h"
#include "platform/ui/text_utilities_qt.h"

#include <QString>

#include <cstring>

namespace ondrava::work_view {

inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Writes `name` as GBK into a zeroed record field, cut to 12 bytes on a whole character.
template <std::size_t N> void PutName(char (&field)[N], const QString& name) {
    static_assert(N > CRoute::kNameBytes);
    std::memset(field, 0, N);
    CStringToAnsi(name, field, CRoute::kNameBytes);
}

inline int ShowText(const char* utf8, unsigned type) {
    return ondrava::ShowUtf8Message(utf8, type);
}

inline int Ask(const char* utf8) {
    return ShowText(utf8, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
}

inline bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

} // namespace ondrava::work_view
