/*
 * Turns bytes into one-line base64 through a chain of OpenSSL BIOs, and base64 back into bytes
 * with a hand-written decoder that refuses anything not strict. The whole-text decoder is one Add
 * followed by Whole, so both ways of decoding share one set of rules. The size check judges the
 * text without decoding it. Cloud names are converted to UTF-8 before they are tested as path
 * components.
 */
#include "cloud/cloud_data_files.h"

#include "platform/path_component.h"
#include "platform/text_codec.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace ondrava {
namespace {

bool IsBase64Character(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The six bits a character of the alphabet stands for.
unsigned char SextetOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0' + 52);
    return c == '+' ? 62 : 63;
}

struct BioFree {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
};
using BioChain = std::unique_ptr<BIO, BioFree>;

// A base64 filter without line breaks on top of `sink`; the chain owns both.
BioChain Base64Over(BIO* sink) {
    BIO* filter = BIO_new(BIO_f_base64());
    // Either allocation can fail alone; the one that succeeded is freed here, as no chain owns it
    // yet.
    if (filter == nullptr || sink == nullptr) {
        if (filter != nullptr) BIO_free(filter);
        if (sink != nullptr) BIO_free(sink);
        return nullptr;
    }
    // Without this flag the filter breaks its output into lines of 64 characters.
    BIO_set_flags(filter, BIO_FLAGS_BASE64_NO_NL);
    return BioChain(BIO_push(filter, sink));
}

} // namespace

std::string EncodeBase64(std::span<const unsigned char> bytes) {
    BioChain chain = Base64Over(BIO_new(BIO_s_mem()));
    if (!chain) return {};
    std::size_t done = 0;
    while (done < bytes.size()) {
        // BIO_write takes its length as an int, so longer input goes in several turns.
        const std::size_t step = std::min<std::size_t>(bytes.size() - done, INT_MAX);
        const int written = BIO_write(chain.get(), bytes.data() + done, static_cast<int>(step));
        if (written <= 0) return {};
        done += static_cast<std::size_t>(written);
    }
    // The filter holds back the bytes of an unfinished group; the flush writes them with their
    // "=", so the memory is read only afterwards.
    if (BIO_flush(chain.get()) != 1) return {};
    BUF_MEM* memory = nullptr;
    BIO_get_mem_ptr(BIO_next(chain.get()), &memory);
    return memory == nullptr ? std::string() : std::string(memory->data, memory->length);
}

std::optional<std::size_t> StrictBase64DecodedSize(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // The length is at least 4 here, so the index stays in range. "TQ==" has padding 2 and decodes
    // to 4 / 4 * 3 - 2 = 1 byte.
    if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        if (!IsBase64Character(static_cast<unsigned char>(text[i]))) return std::nullopt;
    }
    // 3 bytes a group of 4, less one for each "=".
    return text.size() / 4 * 3 - padding;
}

std::optional<std::vector<unsigned char>> DecodeBase64Strict(std::string_view text) {
    StrictBase64Decoder decoder;
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() / 4 * 3);
    // Add accepts a text that is empty or stops inside a group; Whole is what rejects those.
    if (!decoder.Add(text, bytes) || !decoder.Whole()) return std::nullopt;
    return bytes;
}

bool StrictBase64Decoder::Add(std::string_view text, std::vector<unsigned char>& bytes) {
    // One above the largest sextet, 63, so it cannot be mistaken for data.
    constexpr unsigned char kPad = 64;
    for (const char character : text) {
        const auto c = static_cast<unsigned char>(character);
        // Nothing may follow a group that ended in "=".
        if (!valid_ || padded_ || (c != '=' && !IsBase64Character(c))) {
            valid_ = false;
            return false;
        }
        ++characters_;
        // An unfinished group stays in group_ between calls, which is why the pieces may be cut
        // anywhere.
        group_[filled_++] = c == '=' ? kPad : SextetOf(c);
        if (filled_ < 4) continue;
        filled_ = 0;
        const unsigned char s0 = group_[0], s1 = group_[1], s2 = group_[2], s3 = group_[3];
        // "=" stands only at the end of a group: in its last place, or in its last two.
        if (s0 == kPad || s1 == kPad || (s2 == kPad && s3 != kPad)) {
            valid_ = false;
            return false;
        }
        // "TWE=" gives sextets 19, 22, 4 and a pad: 19 << 2 | 22 >> 4 = 77, then 6 << 4 | 4 >> 2 =
        // 97, and no third byte.
        bytes.push_back(static_cast<unsigned char>(s0 << 2 | s1 >> 4));
        if (s2 != kPad) bytes.push_back(static_cast<unsigned char>((s1 & 0x0F) << 4 | s2 >> 2));
        if (s3 != kPad) bytes.push_back(static_cast<unsigned char>((s2 & 0x03) << 6 | s3));
        padded_ = s3 == kPad;
    }
    return valid_;
}

std::optional<std::string> CloudNameAsPathComponent(std::string_view gbkName) {
    std::string utf8 = GbkToUtf8(gbkName);
    if (!IsSinglePathComponent(utf8)) return std::nullopt;
    return utf8;
}

} // namespace ondrava
