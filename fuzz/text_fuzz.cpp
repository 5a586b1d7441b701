// Any bytes go through the text-file decision and the GBK/UTF-8 conversions without a crash, and what
// the conversions produce converts back to itself.

#include "platform/text_codec.h"
#include "platform/text_utilities.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::string ansi = ondrava::TextBytesToAnsi(bytes);
    if (!ondrava::LooksLikeUtf8(bytes) && ansi != bytes) std::abort();

    // Decoding is stable: GBK -> UTF-8 -> GBK -> UTF-8 gives the first UTF-8 again.
    std::string utf8 = ondrava::GbkToUtf8(bytes);
    if (ondrava::GbkToUtf8(ondrava::Utf8ToGbk(utf8)) != utf8) std::abort();

    // Encoding is stable too: UTF-8 -> GBK -> UTF-8 -> GBK gives the first GBK again.
    std::string gbk = ondrava::Utf8ToGbk(bytes);
    if (ondrava::Utf8ToGbk(ondrava::GbkToUtf8(gbk)) != gbk) std::abort();

    // UTF-8 -> UTF-16 -> UTF-8 -> UTF-16 is stable, and exact for well-formed UTF-8.
    std::u16string utf16 = ondrava::Utf8ToUtf16(bytes);
    std::string back = ondrava::Utf16ToUtf8(utf16);
    if (ondrava::Utf8ToUtf16(back) != utf16) std::abort();
    if (ondrava::LooksLikeUtf8(bytes) && !bytes.starts_with("\xEF\xBB\xBF") && back != bytes) std::abort();

    std::size_t limit = size == 0 ? 0 : data[0] % 16;
    std::string cut = ondrava::CutGbk(bytes, limit);
    if (cut.size() > limit || bytes.substr(0, cut.size()) != cut) std::abort();

    ondrava::DecodeGb2312Message(bytes);
    return 0;
}
