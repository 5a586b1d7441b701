#include "cloud/json_field.h"

#include "platform/text_codec.h"

#include <cfloat>
#include <cmath>
#include <string_view>

namespace ondrava {

void readJsonField(const rapidjson::Value& value, bool& field) { field = value.IsTrue(); }

void readJsonField(const rapidjson::Value& value, std::int32_t& field) {
    if (value.IsInt()) field = value.GetInt();
}

void readJsonField(const rapidjson::Value& value, std::int64_t& field) {
    if (value.IsInt64()) field = value.GetInt64();
}

void readJsonField(const rapidjson::Value& value, float& field) {
    if (!value.IsNumber()) return;
    double number = value.GetDouble();
    // A number beyond float's range has no float value to take.
    if (std::fabs(number) <= FLT_MAX) field = static_cast<float>(number);
}

void readJsonField(const rapidjson::Value& value, double& field) {
    if (value.IsNumber()) field = value.GetDouble();
}

void readJsonField(const rapidjson::Value& value, std::string& field) {
    if (value.IsString()) field = Utf8ToGbk(std::string_view(value.GetString(), value.GetStringLength()));
}

void readJsonField(const rapidjson::Value& value, ModelBase& field) {
    if (value.IsObject()) field.fromJson(value);
}

std::string fieldToText(bool field) { return field ? "true\n" : "false\n"; }
std::string fieldToText(std::int32_t field) { return std::to_string(field) + "\n"; }
std::string fieldToText(std::int64_t field) { return std::to_string(field) + "\n"; }
std::string fieldToText(float) { return std::string(); }
std::string fieldToText(double) { return std::string(); }
std::string fieldToText(const std::string& field) { return field + "\n"; }
std::string fieldToText(const ModelBase& field) { return field.toString() + "\n"; }

void writeJsonField(JsonWriter& writer, const char* key, std::int64_t value) {
    writer.Key(key);
    writer.Int64(value);
}

void writeJsonField(JsonWriter& writer, const char* key, std::int32_t value) {
    writer.Key(key);
    writer.Int(value);
}

void writeJsonField(JsonWriter& writer, const char* key, const std::string& gbk) {
    writer.Key(key);
    std::string utf8 = GbkToUtf8(gbk);
    writer.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
}

const rapidjson::Value* findJsonMember(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    auto member = object.FindMember(key);
    return member == object.MemberEnd() ? nullptr : &member->value;
}

} // namespace ondrava
