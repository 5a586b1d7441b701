#include "cloud/api_models.h"

#include "cloud/json_field.h"

namespace ondrava {
namespace {

template <typename Field>
void readMember(const rapidjson::Value& object, const char* key, Field& field) {
    if (const rapidjson::Value* value = findJsonMember(object, key)) readJsonField(*value, field);
}

template <typename Field>
void dumpLine(std::string& text, const char* label, const Field& field) {
    text += label;
    if constexpr (std::is_same_v<Field, std::string>)
        text += field;
    else
        text += std::to_string(field);
    text += '\n';
}

// Writes the members `write` adds as one object.
template <typename Write>
std::string objectJson(Write write) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    write(writer);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool isAccountType(std::int32_t value) { return value == 1 || value == 2 || value == 4 || value == 8; }

} // namespace

// ---- LoginOutput -----------------------------------------------------------------------------

void LoginOutput::reset() { *this = LoginOutput(); }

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

void LoginOutput::fromJson(const rapidjson::Value& value) {
    reset();
    readMember(value, "accessToken", accessToken);
    readMember(value, "refreshToken", refreshToken);
    readMember(value, "userAccount", userAccount);
    readMember(value, "userId", userId);
    readMember(value, "parentId", parentId);
    readMember(value, "loginDay", loginDay);
    readMember(value, "accountType", accountType);
    if (!isAccountType(accountType)) accountType = 0;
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

void UserDataOut::fromJson(const rapidjson::Value& value) {
    *this = UserDataOut();
    readMember(value, "id", id);
    readMember(value, "typeId", typeId);
    readMember(value, "projectId", projectId);
    readMember(value, "projectName", projectName);
    readMember(value, "name", name);
    readMember(value, "length", length);
    readMember(value, "description", description);
    readMember(value, "data", data);
    readMember(value, "updateTime", updateTime);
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

void UserDataType::fromJson(const rapidjson::Value& value) {
    *this = UserDataType();
    readMember(value, "typeId", typeId);
    readMember(value, "dataType", dataType);
    readMember(value, "dataSuffix", dataSuffix);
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

void UserDataPorject::fromJson(const rapidjson::Value& value) {
    *this = UserDataPorject();
    readMember(value, "id", id);
    readMember(value, "projectName", projectName);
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

void PcLoginData::fromJson(const rapidjson::Value& value) {
    *this = PcLoginData();
    readMember(value, "account", account);
    readMember(value, "loginSign", loginSign);
    readMember(value, "loginTime", loginTime);
}

} // namespace ondrava
