#pragma once
// Item data as it travels to and from the cloud account, and the files it becomes on this machine.
//
// Data travels as base64 text on one line. A download is decoded only when it is strictly that text:
// anything else (line breaks, a stray character, "=" inside) would turn into zeros or garbage over the
// user's file. Names of projects and items come from the server; they become paths only when each
// is one plain component.

#include <cstddef>
#include <cstdint>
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

// Strict base64 decoded piece by piece, as a download arrives: the pieces together are judged and
// decoded exactly as DecodeBase64Strict judges and decodes the whole text, wherever they are cut.
class StrictBase64Decoder {
public:
    // Appends the bytes of the next piece of text to `bytes` (those of each whole group of four);
    // false from the first character that strict base64 cannot hold (nothing more is decoded then).
    bool Add(std::string_view text, std::vector<unsigned char>& bytes);
    // Whether all the text added was strict base64: not empty, and in whole groups of four.
    bool Whole() const { return valid_ && characters_ > 0 && filled_ == 0; }
    std::uint64_t Characters() const { return characters_; }

private:
    unsigned char group_[4] = {};
    int filled_ = 0;
    std::uint64_t characters_ = 0;
    bool valid_ = true;
    bool padded_ = false; // a group ended in "=": the text must end there
};

// The UTF-8 form of a project's or item's GBK name when that is one plain path component; empty
// when it is not (it would climb out of or below the chosen folder).
std::optional<std::string> CloudNameAsPathComponent(std::string_view gbkName);

// What became of a downloaded item's file (cloud/item_data_file.h).
enum class DownloadSave {
    kSaved,
    kNoData,      // the answer held no data: nothing written
    kBadData,     // not strict base64: nothing written
    kCannotWrite, // the file could not be replaced: the old one (if any) is untouched
};

} // namespace ondrava
