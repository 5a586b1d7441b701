// Any bytes as an update-information file: the reader never crashes, every text it gives is valid
// UTF-8, and the DEST lists stay in pairs, each with a source name.

#include "platform/text_codec.h"
#include "update/update_info.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void CheckUtf8(const std::string& text) {
    if (ondrava::Utf16ToUtf8(ondrava::Utf8ToUtf16(text)) != text) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ondrava::UPDATE_INFO info;
    ondrava::ParseUpdateInfo(bytes, info);
    for (const std::string* text : {&info.url, &info.file, &info.md5, &info.info}) CheckUtf8(*text);
    if (info.destSources.size() != info.destTargets.size()) std::abort();
    for (const std::string& source : info.destSources) {
        if (source.empty()) std::abort();
        CheckUtf8(source);
    }
    for (const std::string& target : info.destTargets) CheckUtf8(target);
    // Every value lies inside the file, so none can be longer than its GBK bytes as UTF-8 (3 per byte).
    if (info.info.size() > 3 * size) std::abort();
    return 0;
}
