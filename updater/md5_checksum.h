#pragma once
// The MD5 digest of a whole file (RFC 1321), as the update information gives it for the package: 32
// upper-case hexadecimal digits.

#include <string>
#include <string_view>

namespace ondrava {

class CMD5Checksum {
public:
    // The digest of the file at `path`, read in blocks; an empty text when it is no regular file or
    // cannot be read to its end.
    static std::string GetMD5(const std::string& path);
};

// Whether the file's digest is `expected`: exactly 32 hexadecimal digits, compared case-sensitively
// with the upper-case digest (so that a digest differing in case does not match). No digest, a digest
// of another length and an unreadable file never match.
bool FileMatchesMd5(const std::string& path, std::string_view expected);

} // namespace ondrava
