// Any bytes read as a route's JSON document: no crash, and a route that was read writes out, in
// both forms, a document that parses and reads again.

#include "model/route.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CRoute route(nullptr);
    if (route.ReadJson(text, true, true, true, true, true) != 1) return 0;
    for (const int mode : {0, 1}) {
        for (const bool elements : {false, true}) {
            // Empty when a number cannot be written: a route read holds only finite numbers, but
            // what the exchange computes from them (spiral parameters, stations) may overflow.
            const std::string written = route.WriteJson(mode, elements, true, true, true, true, true);
            if (written.empty()) continue;
            rapidjson::Document document;
            document.Parse<rapidjson::kParseIterativeFlag>(written.c_str(), written.size());
            Check(!document.HasParseError() && document.IsObject());
            CRoute again(nullptr);
            Check(again.ReadJson(written, true, true, true, true, true) == 1);
        }
    }
    return 0;
}
