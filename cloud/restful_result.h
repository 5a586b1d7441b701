#pragma once
// The envelope of every answer of the cloud server: code, result kind, message, the endpoint's payload
// in `result`, extras and time. `E` is the element type when `T` is a vector, else `T` itself.
// Success is code 200 alone; the kind is informational.

#include "cloud/api_models.h"
#include "cloud/model_base.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ondrava {

template <typename T, typename E = T>
class RESTfulResult : public ModelBase {
public:
    std::int32_t code = 0;
    ResultType type = ResultType::error;
    std::string message;
    T result{};
    std::string extras;
    std::string time;

    void reset() override {}
    std::string toString() const override;
    std::string toJson() const override;
    // Keys "code", "type", "message", "result", "extras", "time"; an absent (or null) "result" leaves
    // `result` as it was, but for a boolean, which null makes false. False when a member holds a
    // value of another kind.
    bool fromJson(const rapidjson::Value& value) override;
};

// The seven envelopes the endpoints answer with.
using BoolResult = RESTfulResult<bool>;                                           // logout, confirm, delete
using TextResult = RESTfulResult<std::string>;                                    // login ticket, item data
using LoginResult = RESTfulResult<LoginOutput>;                                   // login-user query
using IdResult = RESTfulResult<std::int64_t>;                                     // upload: the new id
using DataTypesResult = RESTfulResult<std::vector<UserDataType>, UserDataType>;   // item types
using UserDatasResult = RESTfulResult<std::vector<UserDataOut>, UserDataOut>;     // items of a project
using ProjectsResult = RESTfulResult<std::vector<UserDataPorject>, UserDataPorject>; // projects

extern template class RESTfulResult<bool>;
extern template class RESTfulResult<std::string>;
extern template class RESTfulResult<LoginOutput>;
extern template class RESTfulResult<std::int64_t>;
extern template class RESTfulResult<std::vector<UserDataType>, UserDataType>;
extern template class RESTfulResult<std::vector<UserDataOut>, UserDataOut>;
extern template class RESTfulResult<std::vector<UserDataPorject>, UserDataPorject>;

} // namespace ondrava
