#pragma once
// Item data as it travels to and from the cloud account, and the files it becomes on this machine.
//
// Data travels as base64 text on one line. A download is decoded only when it is strictly that text:
// anything else (line breaks, a stray character, "=" inside) would turn into zeros or garbage over the
// user's file. Names of projects and items come from the server; they become paths only when each
// is one plain component, and a file is replaced only whole.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrava {

// `bytes` as base64 on one line, padded with "=".
std::string EncodeBase64(std::span<const unsigned char> bytes);

// The number of bytes `text` decodes to when it is strict base64: a length that is a multiple of 4,
// only the 64 characters of the alphabet, and at most two "=" that end it. Empty otherwise (an
// empty text included).
std::optional<std::size_t> StrictBase64DecodedSize(std::string_view text);

// The bytes of strict base64 `text` (exactly StrictBase64DecodedSize of them); empty when the text is
// not strict base64.
std::optional<std::vector<unsigned char>> DecodeBase64Strict(std::string_view text);

// The UTF-8 form of a project's or item's GBK name when that is one plain path component; empty
// when it is not (it would climb out of or below the chosen folder).
std::optional<std::string> CloudNameAsPathComponent(std::string_view gbkName);

enum class DownloadSave {
    kSaved,
    kBadData,     // not strict base64: nothing written
    kCannotWrite, // the file could not be replaced: the old one (if any) is untouched
};

// Decodes an item's data text and replaces the file at `utf8Path` with it, whole or not at all.
DownloadSave SaveDownloadedData(const std::string& utf8Path, std::string_view base64Text);

} // namespace ondrava
