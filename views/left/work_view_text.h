#pragma once
// Text as the road-design view and its panes move it between the interface and the records: the
// view's own UTF-8 literals, and GBK names in fixed record fields.

#include "model/route.h"
#include "platform/text_codec.h"
#include "platform/ui/text_utilities_qt.h"

#include <QString>

#include <cstring>
#include <string_view>

namespace ondrava::work_view {

inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Record names are GBK bytes in fixed fields that need not end in a zero.
inline QString FromGbk(const char* field, std::size_t size) {
    return QString::fromStdString(GbkToUtf8(std::string_view(field, strnlen(field, size))));
}

// Writes `name` as GBK into a zeroed record field, cut to 12 bytes on a whole character.
template <std::size_t N> void PutName(char (&field)[N], const QString& name) {
    static_assert(N > CRoute::kNameBytes);
    std::memset(field, 0, N);
    CStringToAnsi(name, field, CRoute::kNameBytes);
}

} // namespace ondrava::work_view
