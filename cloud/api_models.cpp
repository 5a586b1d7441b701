/*
 * Converts the cloud API's records to and from JSON and dumps them as readable text. For output,
 * toString adds up labelled lines through dumpLine, while toJson hands objectJson a lambda that
 * writes the members between the braces. For input, fromJson first puts the object back to its
 * defaults, then reads member by member and stops at the first read that returns false. The field
 * helpers declared in json_field.h do the conversion of single values, so the code here fixes just
 * the names, their order and the rule for account types.
 */
#include "cloud/api_models.h"

#include "cloud/json_field.h"

namespace ondrava {
namespace {

// Neither this function nor the labels add a line break, so fields end up on separate lines only
// through what fieldToText returns.
template <typename Field>
void dumpLine(std::string& text, const char* label, const Field& field) {
    text += label;
    text += fieldToText(field);
}

// Writes the members `write` adds as one object.
template <typename Write>
std::string objectJson(Write write) {
    // The buffer owns the text and the writer only refers to it, so the buffer is declared first
    // and its content is copied into a string before both go away.
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    // The callback runs between StartObject and EndObject and must add complete name and value
    // pairs. It is called before objectJson returns, so the lambdas below can capture `this`
    // without outliving the object.
    write(writer);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Compares whole values and does not test bits: 4 is accepted, but 3 (1 and 2 together) is not,
// and neither is 0, the default.
bool isAccountType(std::int32_t value) { return value == 1 || value == 2 || value == 4 || value == 8; }

} // namespace

// ---- LoginOutput -----------------------------------------------------------------------------

void LoginOutput::reset() { *this = LoginOutput(); }

// Both tokens are part of this dump, so it falls under the rule in cloud_client.h that the token
// is never logged.
std::string LoginOutput::toString() const {
    std::string text = "class LoginOutput {\n";
    dumpLine(text, "  AccessToken: ", accessToken);
    dumpLine(text, "  RefreshToken: ", refreshToken);
    dumpLine(text, "  UserAccount: ", userAccount);
    dumpLine(text, "  UserId: ", userId);
    dumpLine(text, "  ParentId: ", parentId);
    dumpLine(text, "  LoginDay: ", loginDay);
    dumpLine(text, "  AccountType: ", accountType);
    return text + "}\n";
}

// The names here must stay the same as those in fromJson, or a login written by one is not read
// back by the other.
std::string LoginOutput::toJson() const {
    return objectJson([this](JsonWriter& writer) {
        writeJsonField(writer, "accessToken", accessToken);
        writeJsonField(writer, "refreshToken", refreshToken);
        writeJsonField(writer, "userAccount", userAccount);
        writeJsonField(writer, "userId", userId);
        writeJsonField(writer, "parentId", parentId);
        writeJsonField(writer, "loginDay", loginDay);
        writeJsonField(writer, "accountType", accountType);
    });
}

bool LoginOutput::fromJson(const rapidjson::Value& value) {
    reset();
    // The && chain stops at the first failure, so members later in the chain keep the defaults set
    // by reset(). A failure on userId, for example, leaves parentId at 0 and loginDay empty.
    const bool read = readJsonMember(value, "accessToken", accessToken) &&
                      readJsonMember(value, "refreshToken", refreshToken) &&
                      readJsonMember(value, "userAccount", userAccount) && readJsonMember(value, "userId", userId) &&
                      readJsonMember(value, "parentId", parentId) && readJsonMember(value, "loginDay", loginDay) &&
                      readJsonMember(value, "accountType", accountType);
    // Runs after a failed read too, where an accountType that was not reached is 0 already. An
    // unknown type does not count as a failure: a 3 in the JSON becomes 0 and the return value
    // stays what the reads made it.
    if (!isAccountType(accountType)) accountType = 0;
    return read;
}

// ---- UserDataOut -----------------------------------------------------------------------------

std::string UserDataOut::toString() const {
    std::string text = "class UserDataOut {\n";
    dumpLine(text, "  id: ", id);
    dumpLine(text, "  typeId: ", typeId);
    dumpLine(text, "  projectId: ", projectId);
    dumpLine(text, "  projectName: ", projectName);
    dumpLine(text, "  name: ", name);
    dumpLine(text, "  length: ", length);
    dumpLine(text, "  description: ", description);
    dumpLine(text, "  data: ", data);
    dumpLine(text, "  updateTime: ", updateTime);
    return text + "}\n";
}

// `length` and `data` are written as they stand; neither is derived from or compared with the
// other, so whoever fills the item has to keep them consistent.
std::string UserDataOut::toJson() const {
    return objectJson([this](JsonWriter& writer) {
        writeJsonField(writer, "id", id);
        writeJsonField(writer, "typeId", typeId);
        writeJsonField(writer, "projectId", projectId);
        writeJsonField(writer, "projectName", projectName);
        writeJsonField(writer, "name", name);
        writeJsonField(writer, "length", length);
        writeJsonField(writer, "description", description);
        writeJsonField(writer, "data", data);
        writeJsonField(writer, "updateTime", updateTime);
    });
}

// A false result can leave a partly filled item. If id reads as 7 and typeId then fails, id stays
// 7 while projectId and the members after it keep their defaults, so callers must check the result
// before using the item.
bool UserDataOut::fromJson(const rapidjson::Value& value) {
    *this = UserDataOut();
    return readJsonMember(value, "id", id) &&
           readJsonMember(value, "typeId", typeId) &&
           readJsonMember(value, "projectId", projectId) &&
           readJsonMember(value, "projectName", projectName) &&
           readJsonMember(value, "name", name) &&
           readJsonMember(value, "length", length) &&
           readJsonMember(value, "description", description) &&
           readJsonMember(value, "data", data) &&
           readJsonMember(value, "updateTime", updateTime);
}

// ---- UserDataType ----------------------------------------------------------------------------

std::string UserDataType::toString() const {
    std::string text = "class UserDataType {\n";
    dumpLine(text, "  typeId: ", typeId);
    dumpLine(text, "  dataType: ", dataType);
    dumpLine(text, "  dataSuffix: ", dataSuffix);
    return text + "}\n";
}

std::string UserDataType::toJson() const {
    return objectJson([this](JsonWriter& writer) {
        writeJsonField(writer, "typeId", typeId);
        writeJsonField(writer, "dataType", dataType);
        writeJsonField(writer, "dataSuffix", dataSuffix);
    });
}

// Starting from a default object keeps values of an earlier read from surviving when the same
// object is filled again and a member fails.
bool UserDataType::fromJson(const rapidjson::Value& value) {
    *this = UserDataType();
    return readJsonMember(value, "typeId", typeId) &&
           readJsonMember(value, "dataType", dataType) &&
           readJsonMember(value, "dataSuffix", dataSuffix);
}

// ---- UserDataPorject -------------------------------------------------------------------------

std::string UserDataPorject::toString() const {
    std::string text = "class UserDataPorject {\n";
    dumpLine(text, "  id: ", id);
    dumpLine(text, "  projectName: ", projectName);
    return text + "}\n";
}

std::string UserDataPorject::toJson() const {
    return objectJson([this](JsonWriter& writer) {
        writeJsonField(writer, "id", id);
        writeJsonField(writer, "projectName", projectName);
    });
}

// When id fails, projectName is not read at all and stays empty.
bool UserDataPorject::fromJson(const rapidjson::Value& value) {
    *this = UserDataPorject();
    return readJsonMember(value, "id", id) &&
           readJsonMember(value, "projectName", projectName);
}

// ---- PcLoginData -----------------------------------------------------------------------------

std::string PcLoginData::toString() const {
    std::string text = "class LoginInput {\n";
    dumpLine(text, "  account: ", account);
    dumpLine(text, "  loginSign: ", loginSign);
    dumpLine(text, "  loginTime: ", loginTime);
    return text + "}\n";
}

std::string PcLoginData::toJson() const {
    return objectJson([this](JsonWriter& writer) {
        writeJsonField(writer, "account", account);
        writeJsonField(writer, "loginSign", loginSign);
        writeJsonField(writer, "loginTime", loginTime);
    });
}

// loginTime is handled as text like the other two; its format is not checked here.
bool PcLoginData::fromJson(const rapidjson::Value& value) {
    *this = PcLoginData();
    return readJsonMember(value, "account", account) &&
           readJsonMember(value, "loginSign", loginSign) &&
           readJsonMember(value, "loginTime", loginTime);
}

} // namespace ondrava
