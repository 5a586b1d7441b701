// Any bytes as an item's data text and as a project's or item's name: the strict check and the
// decoder agree on the size, what they accept encodes back to the same text (up to the unused bits
// of the last character), the decoder fed in pieces (cut by the input's first byte) judges and
// decodes as it does whole, any bytes encode to text they accept and decode back, and an accepted
// name is one plain component.

#include "cloud/cloud_data_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::span<const unsigned char> bytes(data, size);

    const auto decodedSize = ondrava::StrictBase64DecodedSize(text);
    const auto decoded = ondrava::DecodeBase64Strict(text);
    if (decodedSize.has_value() != decoded.has_value()) std::abort();
    if (decoded) {
        if (decoded->size() != *decodedSize) std::abort();
        const std::string again = ondrava::EncodeBase64(*decoded);
        if (again.size() != text.size()) std::abort();
        const std::size_t padding = text.size() - text.find_last_not_of('=') - 1;
        const std::size_t last = text.size() - padding - 1; // may carry unused low bits
        if (again.compare(0, last, text, 0, last) != 0 || again.compare(last + 1, padding, text, last + 1, padding) != 0)
            std::abort();
    }

    const std::size_t piece = size > 0 ? 1 + data[0] % 8 : 1;
    ondrava::StrictBase64Decoder decoder;
    std::vector<unsigned char> pieces;
    for (std::size_t at = 0; at < text.size(); at += piece) decoder.Add(text.substr(at, piece), pieces);
    if (decoder.Whole() != decoded.has_value() || (decoded && pieces != *decoded)) std::abort();

    const std::string encoded = ondrava::EncodeBase64(bytes);
    if (size > 0) {
        const auto back = ondrava::DecodeBase64Strict(encoded);
        if (!back || !std::equal(back->begin(), back->end(), bytes.begin(), bytes.end())) std::abort();
    }

    if (const auto name = ondrava::CloudNameAsPathComponent(text)) {
        if (name->empty() || *name == "." || *name == ".." || name->find_first_of(std::string("/\\\0", 3)) != std::string::npos)
            std::abort();
        for (const unsigned char c : *name)
            if (c < 0x20 || c == 0x7F) std::abort();
    }
    return 0;
}
