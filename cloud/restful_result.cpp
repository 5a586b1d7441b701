/*
 * Writes and reads the JSON envelope around an endpoint's payload, for a fixed set of payload
 * types. toJson sends the fields in turn through one writer and leaves the payload to writeResult,
 * which picks its form at compile time; fromJson goes the other way through readJsonMember and
 * reports whether the members had the right kinds. toString gives the same fields as a text dump.
 */
#include "cloud/restful_result.h"

#include "cloud/json_field.h"
#include "platform/text_codec.h"

#include <type_traits>

namespace ondrava {
namespace {

template <typename T>
struct IsVector : std::false_type {};
template <typename E>
struct IsVector<std::vector<E>> : std::true_type {};

// "result" is written once: a vector as an array of its elements' own JSON, a model as its own
// JSON, anything else as a string holding its dump text.
template <typename T>
void writeResult(JsonWriter& writer, const T& result) {
    writer.Key("result");
    if constexpr (IsVector<T>::value) {
        writer.StartArray();
        for (const auto& element : result) {
            std::string json = element.toJson();
            // RawValue copies the text in without checking it, so an element's toJson must return
            // one complete JSON value or the whole envelope becomes malformed.
            writer.RawValue(json.data(), json.size(), rapidjson::kObjectType);
        }
        writer.EndArray();
    } else if constexpr (std::is_base_of_v<ModelBase, T>) {
        std::string json = result.toJson();
        writer.RawValue(json.data(), json.size(), rapidjson::kObjectType);
    } else {
        std::string utf8 = GbkToUtf8(fieldToText(result));
        writer.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
    }
}

} // namespace

template <typename T, typename E>
std::string RESTfulResult<T, E>::toString() const {
    return "class RESTfulResult {\n  Code: " + std::to_string(code) + "\n  Type: " + resultTypeToText(type) +
           "\n  Message: " + message + "\n  Result: " + fieldToText(result) + "\n  Extras: " + extras +
           "\n  Time: " + time + "\n}\n";
}

template <typename T, typename E>
std::string RESTfulResult<T, E>::toJson() const {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writeJsonField(writer, "code", code);
    writeJsonField(writer, "type", resultTypeToText(type));
    writeJsonField(writer, "message", message);
    writeResult(writer, result);
    writeJsonField(writer, "extras", extras);
    writeJsonField(writer, "time", time);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

template <typename T, typename E>
bool RESTfulResult<T, E>::fromJson(const rapidjson::Value& value) {
    code = 0;
    message.clear();
    extras.clear();
    time.clear();
    std::string typeText;
    // The && chain stops at the first member of the wrong kind: with a bad "message", `result` is
    // left alone and extras and time stay empty, while code and type are already taken. The type
    // is set below even then.
    const bool read = readJsonMember(value, "code", code) && readJsonMember(value, "type", typeText) &&
                      readJsonMember(value, "message", message) && readJsonMember(value, "result", result) &&
                      readJsonMember(value, "extras", extras) && readJsonMember(value, "time", time);
    type = resultTypeFromText(typeText);
    return read;
}

// The member templates are defined here and not in the header, so a new payload type needs a line
// here besides its extern declaration; without it the program does not link.
template class RESTfulResult<bool>;
template class RESTfulResult<std::string>;
template class RESTfulResult<LoginOutput>;
template class RESTfulResult<std::int64_t>;
template class RESTfulResult<std::vector<UserDataType>, UserDataType>;
template class RESTfulResult<std::vector<UserDataOut>, UserDataOut>;
template class RESTfulResult<std::vector<UserDataPorject>, UserDataPorject>;

} // namespace ondrava
