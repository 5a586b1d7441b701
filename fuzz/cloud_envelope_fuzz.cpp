// Any bytes as the body of a 200 answer, read into each of the seven envelopes: the reading never
// crashes, an envelope writes JSON that parses again, and envelopes of models and lists read back
// from their own JSON to the same dump.

#include "cloud/parse_result.h"
#include "cloud/restful_result.h"

#include <httplib.h>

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

    const std::string json = envelope.toJson();
    ondrava::RESTfulResult<T, E> again;
    if (!ondrava::fromJsonString(again, json)) std::abort();
    if constexpr (kReadsBack<T>) {
        if (again.toString() != envelope.toString()) std::abort();
    }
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
    return 0;
}
