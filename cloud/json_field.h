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

// The value of `key` in an object, or null when the value is no object or has no such key.
const rapidjson::Value* findJsonMember(const rapidjson::Value& object, const char* key);

// Stores one JSON value into a field by the field's kind and returns true, or returns false for a
// value of another kind, leaving the field as it was: the answer does not have the shape the
// program reads. JSON null stands for no value and leaves the field, except for a boolean, which is
// true for JSON true and false for JSON false or null. Integers take only a JSON integer that fits
// them (a fraction or a larger number is of another kind).
bool readJsonField(const rapidjson::Value& value, bool& field);
bool readJsonField(const rapidjson::Value& value, std::int32_t& field);
bool readJsonField(const rapidjson::Value& value, std::int64_t& field);
bool readJsonField(const rapidjson::Value& value, float& field);
bool readJsonField(const rapidjson::Value& value, double& field);
bool readJsonField(const rapidjson::Value& value, std::string& field);
bool readJsonField(const rapidjson::Value& value, ModelBase& field);

// An array replaces the vector, each element read into a default element; an element of another
// kind (null included: a list holds no gaps) makes the whole array false.
template <typename E>
bool readJsonField(const rapidjson::Value& value, std::vector<E>& field) {
    if (value.IsNull()) return true;
    if (!value.IsArray()) return false;
    field.clear();
    field.reserve(value.Size());
    for (const rapidjson::Value& element : value.GetArray()) {
        E item{};
        if (element.IsNull() || !readJsonField(element, item)) return false;
        field.push_back(std::move(item));
    }
    return true;
}

// The member `key` of `object` into `field` as readJsonField reads it; an absent member (or an
// `object` that is no object) leaves the field and counts as read.
template <typename Field>
bool readJsonMember(const rapidjson::Value& object, const char* key, Field& field) {
    const rapidjson::Value* value = findJsonMember(object, key);
    return value == nullptr || readJsonField(*value, field);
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

} // namespace ondrava
