/*
 * Moves single field values between parsed JSON, model fields and text. The read overloads check a
 * value's kind before they write, convert texts from UTF-8 to GBK and hand nested models to their
 * own fromJson. The write overloads emit a key and then its value, so they must be called while
 * the writer is inside an object. findJsonMember supplies the values that the header's
 * readJsonMember passes on to the overloads.
 */
#include "cloud/json_field.h"

#include "platform/text_codec.h"

#include <cfloat>
#include <cmath>
#include <string_view>

namespace ondrava {

bool readJsonField(const rapidjson::Value& value, bool& field) {
    if (!value.IsBool() && !value.IsNull()) return false;
    // IsTrue is false for null as well, so null overwrites the field here.
    field = value.IsTrue();
    return true;
}

bool readJsonField(const rapidjson::Value& value, std::int32_t& field) {
    if (value.IsInt()) field = value.GetInt();
    return value.IsInt() || value.IsNull();
}

bool readJsonField(const rapidjson::Value& value, std::int64_t& field) {
    // 3000000000 is read here, while the 32-bit overload refuses it.
    if (value.IsInt64()) field = value.GetInt64();
    return value.IsInt64() || value.IsNull();
}

bool readJsonField(const rapidjson::Value& value, float& field) {
    if (value.IsNull()) return true;
    if (!value.IsNumber()) return false;
    double number = value.GetDouble();
    // A number beyond float's range has no float value to take.
    if (std::fabs(number) > FLT_MAX) return false;
    field = static_cast<float>(number);
    return true;
}

bool readJsonField(const rapidjson::Value& value, double& field) {
    if (value.IsNumber()) field = value.GetDouble();
    return value.IsNumber() || value.IsNull();
}

bool readJsonField(const rapidjson::Value& value, std::string& field) {
    // The explicit length keeps a text with an embedded zero character whole.
    if (value.IsString()) field = Utf8ToGbk(std::string_view(value.GetString(), value.GetStringLength()));
    return value.IsString() || value.IsNull();
}

bool readJsonField(const rapidjson::Value& value, ModelBase& field) {
    if (value.IsNull()) return true;
    // A nested mismatch returns false up through the callers, with the nested model perhaps partly
    // filled.
    return value.IsObject() && field.fromJson(value);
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
    // FindMember may only be called on an object, so this test comes first.
    if (!object.IsObject()) return nullptr;
    // The search takes the first match: {"code":1,"code":2} gives 1.
    auto member = object.FindMember(key);
    return member == object.MemberEnd() ? nullptr : &member->value;
}

} // namespace ondrava
