#pragma once
// The base of every object the cloud API reads or writes, and the result kinds of its answers.
//
// Model texts are GBK, like the rest of the program. The JSON side is UTF-8: fromJson reads the
// strings of a parsed UTF-8 document and converts each to GBK; toJson writes each text as UTF-8.
// Converting per text keeps a GBK trail byte 0x5C (a backslash) away from the JSON syntax.

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

namespace ondrava {

class ModelBase {
public:
    virtual ~ModelBase() = default;

    // Back to the defaults; only the login record has any to restore.
    virtual void reset() {}
    // A text dump of the fields, "class <name> {\n" ... "}\n". It prints the token: tests only.
    virtual std::string toString() const = 0;
    // The model as a four-space indented JSON object, texts in UTF-8.
    virtual std::string toJson() const = 0;
    // Reads the fields from a JSON object of a UTF-8 document; texts are stored as GBK. False when a
    // member holds a value of another kind than its field's (json_field.h); the model is then
    // partly read and must not be used.
    virtual bool fromJson(const rapidjson::Value& value) = 0;

protected:
    ModelBase() = default;
    ModelBase(const ModelBase&) = default;
    ModelBase(ModelBase&&) = default;
    ModelBase& operator=(const ModelBase&) = default;
    ModelBase& operator=(ModelBase&&) = default;
};

enum class ResultType : std::int32_t { success = 0, warning = 1, error = 2 };

// "success" and "warning" exactly; any other text is an error.
ResultType resultTypeFromText(const std::string& text);
// "success", "warning", and "error" for any other value.
std::string resultTypeToText(ResultType type);

} // namespace ondrava
