#pragma once
// Names that come from outside (a calculator's file list, a server's project and item names, an
// archive's entries) become local paths only when each is one plain component: a name that climbs
// ("..") or separates ("a/b", "a\b") would write outside the folder the user chose.

#include <string_view>

namespace ondrava {

// True when `utf8Name` (already decoded, so a GBK trail byte 0x5C is no longer a backslash) is one
// path component: not empty, not "." or "..", without "/", "\", NUL or a control character.
bool IsSinglePathComponent(std::string_view utf8Name);

} // namespace ondrava
