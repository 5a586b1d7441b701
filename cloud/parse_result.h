#pragma once
// What came back from the server, as an envelope: no answer, an HTTP error, a JSON envelope, a JSON
// answer of the wrong shape, or a body that is no JSON object.

#include "cloud/model_base.h"
#include "cloud/restful_result.h"

#include <httplib.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace ondrava {

// The messages for no usable answer, for a body that broke the mapping and for an answer of the
// wrong shape, as written here (UTF-8).
inline constexpr char kNoAnswerMessage[] = "不能连接到服务器,请检查网络设置.";
inline constexpr char kJsonErrorMessage[] = "Json 解析错误1";
inline constexpr char kBadDataMessage[] = "数据格式错误";
// The same in GBK, like every text of an envelope: what `message` holds.
const std::string& NoAnswerMessage();
const std::string& JsonErrorMessage();
const std::string& BadDataMessage();

// The deepest nesting an answer may have. The models' own is three (envelope, list, item): an answer
// nested deeper than this is no answer of theirs and is refused at its 65th level, unread.
inline constexpr int kMaxJsonDepth = 64;

enum class JsonBodyRead {
    kRead,        // a JSON object of the model's shape, read into the model
    kNoObject,    // malformed JSON, or a root that is no object: the model is untouched
    kWrongShape,  // nested beyond kMaxJsonDepth, or a member of another kind: the model is partly read
};

// Parses `body` as it was received (UTF-8 JSON, any escape decoded by the parser) and, when its root
// is an object, reads `model` from it (texts converted to GBK).
JsonBodyRead fromJsonString(ModelBase& model, std::string_view body);

// UTF-8 to GBK; characters GBK cannot hold become '?'.
std::string utf8StringToAnsi(const std::string& text);

// The steps every answer starts with: `out` becomes the no-answer failure, an answer refused for its
// size the wrong-shape failure, an HTTP status above 299 its code and reason phrase. True when the
// answer holds a body to read: `out.type` is success then, everything else as before.
template <typename T, typename E>
bool beginParseResult(RESTfulResult<T, E>& out, const httplib::Result& res) {
    out.type = ResultType::error;
    out.message = NoAnswerMessage();
    if (!res) {
        if (res.error() == httplib::Error::Canceled) out.message = BadDataMessage();
        return false;
    }
    if (res->status > 299) {
        out.code = res->status;
        out.message = res->reason;
        return false;
    }
    out.type = ResultType::success;
    return true;
}

// An answer whose JSON has the wrong shape: a failure (code 0) with the wrong-shape message and
// nothing of what was read, but for a result (which callers do not look at on failure).
template <typename T, typename E>
void markWrongShape(RESTfulResult<T, E>& out) {
    out.code = 0;
    out.type = ResultType::error;
    out.message = BadDataMessage();
    out.extras.clear();
    out.time.clear();
}

// Fills `out` from a request's result:
//   no response: code 0, type error, the no-answer message; the wrong-shape message when the
//     answer was refused for its size;
//   status above 299: code = status, message = the reason phrase, type error;
//   a JSON envelope: whatever it says (type success first, so an envelope without "type" is error);
//   JSON of the wrong shape (too deep, a member or list item of another kind): code 0, type error,
//     the wrong-shape message, the result as it was;
//   another body: code 0, the no-answer message, a text result holding the raw body;
//   an exception while mapping: JsonErrorMessage(), extras emptied. Nothing is thrown.
template <typename T, typename E>
void parseResult(RESTfulResult<T, E>& out, const httplib::Result& res) {
    if (!beginParseResult(out, res)) return;
    try {
        // Read into a copy, so that an answer of the wrong shape leaves nothing half-read behind.
        RESTfulResult<T, E> read = out;
        switch (fromJsonString(read, res->body)) {
        case JsonBodyRead::kRead:
            out = std::move(read);
            return;
        case JsonBodyRead::kWrongShape:
            markWrongShape(out);
            return;
        case JsonBodyRead::kNoObject:
            break;
        }
        if constexpr (std::is_same_v<T, std::string>) out.result = res->body;
    } catch (...) {
        out.message = JsonErrorMessage();
        out.extras.clear();
    }
}

} // namespace ondrava
