#include "cloud/cloud_data_files.h"

#include "platform/atomic_file.h"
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

struct BioFree {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
};
using BioChain = std::unique_ptr<BIO, BioFree>;

// A base64 filter without line breaks on top of `sink`; the chain owns both.
BioChain Base64Over(BIO* sink) {
    BIO* filter = BIO_new(BIO_f_base64());
    if (filter == nullptr || sink == nullptr) {
        if (filter != nullptr) BIO_free(filter);
        if (sink != nullptr) BIO_free(sink);
        return nullptr;
    }
    BIO_set_flags(filter, BIO_FLAGS_BASE64_NO_NL);
    return BioChain(BIO_push(filter, sink));
}

} // namespace

std::string EncodeBase64(std::span<const unsigned char> bytes) {
    BioChain chain = Base64Over(BIO_new(BIO_s_mem()));
    if (!chain) return {};
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t step = std::min<std::size_t>(bytes.size() - done, INT_MAX);
        const int written = BIO_write(chain.get(), bytes.data() + done, static_cast<int>(step));
        if (written <= 0) return {};
        done += static_cast<std::size_t>(written);
    }
    if (BIO_flush(chain.get()) != 1) return {};
    BUF_MEM* memory = nullptr;
    BIO_get_mem_ptr(BIO_next(chain.get()), &memory);
    return memory == nullptr ? std::string() : std::string(memory->data, memory->length);
}

std::optional<std::size_t> StrictBase64DecodedSize(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        if (!IsBase64Character(static_cast<unsigned char>(text[i]))) return std::nullopt;
    }
    // 3 bytes a group of 4, less one for each "=".
    return text.size() / 4 * 3 - padding;
}

std::optional<std::vector<unsigned char>> DecodeBase64Strict(std::string_view text) {
    const std::optional<std::size_t> size = StrictBase64DecodedSize(text);
    if (!size || text.size() > INT_MAX) return std::nullopt;
    BioChain chain = Base64Over(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    if (!chain) return std::nullopt;
    std::vector<unsigned char> bytes(*size + 1); // one more, to see that nothing else follows
    std::size_t done = 0;
    while (done < bytes.size()) {
        const int read = BIO_read(chain.get(), bytes.data() + done, static_cast<int>(bytes.size() - done));
        if (read <= 0) break;
        done += static_cast<std::size_t>(read);
    }
    if (done != *size) return std::nullopt;
    bytes.resize(done);
    return bytes;
}

std::optional<std::string> CloudNameAsPathComponent(std::string_view gbkName) {
    std::string utf8 = GbkToUtf8(gbkName);
    if (!IsSinglePathComponent(utf8)) return std::nullopt;
    return utf8;
}

DownloadSave SaveDownloadedData(const std::string& utf8Path, std::string_view base64Text) {
    const std::optional<std::vector<unsigned char>> bytes = DecodeBase64Strict(base64Text);
    if (!bytes) return DownloadSave::kBadData;
    return WriteFileAtomically(utf8Path, *bytes).Replaced() ? DownloadSave::kSaved : DownloadSave::kCannotWrite;
}

} // namespace ondrava
