#pragma once
// One field of a model to and from JSON, chosen by the field's type. JSON texts are UTF-8, field
// texts GBK; every value is type-checked before it is read.

#include "cloud/model_base.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ondrava {

// Stores one JSON value into a field by the field's kind; a value of another kind leaves the field
// unchanged. Integers take only a JSON integer that fits them. A boolean is true exactly for JSON
// true (null and every other value give false).
void readJsonField(const rapidjson::Value& value, bool& field);
void readJsonField(const rapidjson::Value& value, std::int32_t& field);
void readJsonField(const rapidjson::Value& value, std::int64_t& field);
void readJsonField(const rapidjson::Value& value, float& field);
void readJsonField(const rapidjson::Value& value, double& field);
void readJsonField(const rapidjson::Value& value, std::string& field);
void readJsonField(const rapidjson::Value& value, ModelBase& field);

// An array replaces the vector; each element is read into a default element, which is appended
// whether it matched or not.
template <typename E>
void readJsonField(const rapidjson::Value& value, std::vector<E>& field) {
    if (!value.IsArray()) return;
    field.clear();
    field.reserve(value.Size());
    for (const rapidjson::Value& element : value.GetArray()) {
        E item{};
        readJsonField(element, item);
        field.push_back(std::move(item));
    }
}

// The text of one field for the dumps: scalars and texts followed by "\n", a model as its dump
// followed by "\n", a vector as "{\n", its elements' dumps and "}" with no line break. Floating
// values give an empty text.
std::string fieldToText(bool field);
std::string fieldToText(std::int32_t field);
std::string fieldToText(std::int64_t field);
std::string fieldToText(float field);
std::string fieldToText(double field);
std::string fieldToText(const std::string& field);
std::string fieldToText(const ModelBase& field);

template <typename E>
std::string fieldToText(const std::vector<E>& field) {
    std::string text = "{\n";
    for (const E& element : field) text += element.toString();
    return text + "}";
}

// The models' writer: RapidJSON's pretty writer with its defaults (four spaces, one member a line).
using JsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// One member: a 64-bit integer (Int64), a 32-bit integer (Int), a GBK text written as UTF-8.
void writeJsonField(JsonWriter& writer, const char* key, std::int64_t value);
void writeJsonField(JsonWriter& writer, const char* key, std::int32_t value);
void writeJsonField(JsonWriter& writer, const char* key, const std::string& gbk);

// The value of `key` in an object, or null when the value is no object or has no such key.
const rapidjson::Value* findJsonMember(const rapidjson::Value& object, const char* key);

} // namespace ondrava
