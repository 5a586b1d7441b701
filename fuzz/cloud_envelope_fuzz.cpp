// Any bytes as the body of a 200 answer, read into each of the seven envelopes: the reading never
// crashes, an envelope writes JSON that parses again, and envelopes of models and lists read back
// from their own JSON to the same dump. The same bytes as an item-data answer read as it streams,
// in pieces cut by the input's first byte: judged and read as the whole answer is.

#include "cloud/item_data_file.h"
#include "cloud/parse_result.h"
#include "cloud/restful_result.h"
#include "platform/text_codec.h"

#include <httplib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>

namespace {

template <typename T>
constexpr bool kReadsBack = !std::is_same_v<T, bool> && !std::is_same_v<T, std::int64_t> &&
                            !std::is_same_v<T, std::string>;

template <typename T, typename E>
void Check(const std::string& body) {
    auto response = std::make_unique<httplib::Response>();
    response->status = 200;
    response->body = body;
    ondrava::RESTfulResult<T, E> envelope;
    ondrava::parseResult(envelope, httplib::Result(std::move(response), httplib::Error::Success));

    // A scalar result is written as its dump text, which is no value of its own kind: such an
    // envelope parses again, but only models and lists read back.
    const std::string json = envelope.toJson();
    ondrava::RESTfulResult<T, E> again;
    const ondrava::JsonBodyRead read = ondrava::fromJsonString(again, json);
    if (read == ondrava::JsonBodyRead::kNoObject) std::abort();
    if constexpr (kReadsBack<T>) {
        if (read != ondrava::JsonBodyRead::kRead || again.toString() != envelope.toString()) std::abort();
    }
}

void CheckStreamed(const std::string& body, std::size_t piece) {
    ondrava::TextResult whole;
    const ondrava::JsonBodyRead expected = ondrava::fromJsonString(whole, body);
    std::size_t at = 0;
    std::string data;
    ondrava::TextResult streamed;
    const ondrava::JsonBodyRead read = ondrava::ReadItemDataAnswer(
        [&](char* buffer, std::size_t size) {
            const std::size_t n = std::min({size, piece, body.size() - at});
            std::copy_n(body.data() + at, n, buffer);
            at += n;
            return n;
        },
        streamed, [&data](std::string_view characters) { data += characters; }, body.size());
    if (read != expected) std::abort();
    if (read != ondrava::JsonBodyRead::kRead) return;
    if (streamed.code != whole.code || streamed.type != whole.type || streamed.message != whole.message ||
        streamed.extras != whole.extras || streamed.time != whole.time || ondrava::Utf8ToGbk(data) != whole.result)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    Check<bool, bool>(body);
    Check<std::string, std::string>(body);
    Check<ondrava::LoginOutput, ondrava::LoginOutput>(body);
    Check<std::int64_t, std::int64_t>(body);
    Check<std::vector<ondrava::UserDataType>, ondrava::UserDataType>(body);
    Check<std::vector<ondrava::UserDataOut>, ondrava::UserDataOut>(body);
    Check<std::vector<ondrava::UserDataPorject>, ondrava::UserDataPorject>(body);
    CheckStreamed(body, size > 0 ? 1 + data[0] % 16 : 1);
    return 0;
}
