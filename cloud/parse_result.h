#pragma once
// What came back from the server, as an envelope: no answer, an HTTP error, a JSON envelope, or a
// body that is no JSON object.

#include "cloud/model_base.h"
#include "cloud/restful_result.h"

#include <httplib.h>

#include <string>
#include <type_traits>

namespace ondrava {

// The messages for no usable answer and for a body that broke the mapping, as written here (UTF-8).
inline constexpr char kNoAnswerMessage[] = "不能连接到服务器,请检查网络设置.";
inline constexpr char kJsonErrorMessage[] = "Json 解析错误1";
// The same in GBK, like every text of an envelope: what `message` holds.
const std::string& NoAnswerMessage();
const std::string& JsonErrorMessage();

// Parses `body` as it was received (UTF-8 JSON, any escape decoded by the parser) and, when its root
// is an object, reads `model` from it (texts converted to GBK) and returns true. A body without "{",
// malformed JSON or another root gives false and leaves the model alone.
bool fromJsonString(ModelBase& model, const std::string& body);

// UTF-8 to GBK; characters GBK cannot hold become '?'.
std::string utf8StringToAnsi(const std::string& text);

// Fills `out` from a request's result:
//   no response: code 0, type error, the no-answer message;
//   status above 299: code = status, message = the reason phrase, type error;
//   a JSON envelope: whatever it says (type success first, so an envelope without "type" is error);
//   another body: code 0, the no-answer message, a text result holding the raw body;
//   an exception while mapping: JsonErrorMessage(), extras emptied. Nothing is thrown.
template <typename T, typename E>
void parseResult(RESTfulResult<T, E>& out, const httplib::Result& res) {
    out.type = ResultType::error;
    out.message = NoAnswerMessage();
    if (!res) return;
    if (res->status > 299) {
        out.code = res->status;
        out.message = res->reason;
        return;
    }
    out.type = ResultType::success;
    try {
        if (fromJsonString(out, res->body)) return;
        if constexpr (std::is_same_v<T, std::string>) out.result = res->body;
    } catch (...) {
        out.message = JsonErrorMessage();
        out.extras.clear();
    }
}

} // namespace ondrava
