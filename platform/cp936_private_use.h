#pragma once
// The private-use code points of code page 936. Windows maps the GBK user-defined areas and the
// unassigned pairs of the symbol rows to U+E000..U+E864; glibc's GBK converter knows none of them.
// Keeping this mapping lets a user-defined character in a point or bridge name survive a round trip
// and makes message text decode as the program's users have always seen it.

#include <cstdint>
#include <optional>

namespace ondrava {

// The private-use code point code page 936 gives the pair (lead, trail), or 0 when it gives none.
char16_t Cp936PrivateUseChar(unsigned char lead, unsigned char trail);

// The pair that code page 936 encodes a private-use code point as.
struct GbkPair {
    unsigned char lead;
    unsigned char trail;
};
std::optional<GbkPair> Cp936PrivateUsePair(char16_t codePoint);

} // namespace ondrava
