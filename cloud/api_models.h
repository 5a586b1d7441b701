#pragma once
// The objects of the cloud API: the login record, a stored item, an item type, a project and the
// login confirmation. Texts are GBK (see model_base.h).

#include "cloud/model_base.h"

#include <cstdint>
#include <string>

namespace ondrava {

// The answer of the login-user query, and the record of the current login.
class LoginOutput : public ModelBase {
public:
    std::int64_t userId = 0;
    std::int64_t parentId = 0;
    std::string accessToken;
    std::string refreshToken;
    std::string userAccount;
    std::int32_t accountType = 0; // 1, 2, 4 or 8; anything else read from JSON is 0
    std::string loginDay;

    void reset() override;
    std::string toString() const override;
    std::string toJson() const override;
    bool fromJson(const rapidjson::Value& value) override;
};

// One stored item; `data` holds its content as text.
class UserDataOut : public ModelBase {
public:
    std::int64_t id = 0;
    std::int64_t typeId = 0;
    std::int64_t projectId = 0;
    std::string projectName;
    std::string name;
    std::int32_t length = 0;
    std::string description;
    std::string updateTime;
    std::string data;

    std::string toString() const override;
    std::string toJson() const override;
    bool fromJson(const rapidjson::Value& value) override;
};

// A kind of item the server accepts.
class UserDataType : public ModelBase {
public:
    std::int64_t typeId = 0;
    std::string dataType;
    std::string dataSuffix;

    std::string toString() const override;
    std::string toJson() const override;
    bool fromJson(const rapidjson::Value& value) override;
};

// A project that groups items. The server's name for it is kept.
class UserDataPorject : public ModelBase {
public:
    std::int64_t id = 0;
    std::string projectName;

    std::string toString() const override;
    std::string toJson() const override;
    bool fromJson(const rapidjson::Value& value) override;
};

// The arguments of a login confirmation; its dump calls it "LoginInput", the server's name.
class PcLoginData : public ModelBase {
public:
    std::string account;
    std::string loginSign;
    std::string loginTime;

    std::string toString() const override;
    std::string toJson() const override;
    bool fromJson(const rapidjson::Value& value) override;
};

} // namespace ondrava
