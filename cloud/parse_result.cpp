#include "cloud/parse_result.h"

#include "platform/text_codec.h"

#include <rapidjson/document.h>

namespace ondrava {

const std::string& NoAnswerMessage() {
    static const std::string message = Utf8ToGbk(kNoAnswerMessage);
    return message;
}

const std::string& JsonErrorMessage() {
    static const std::string message = Utf8ToGbk(kJsonErrorMessage);
    return message;
}

bool fromJsonString(ModelBase& model, const std::string& body) {
    if (body.find('{') == std::string::npos) return false;
    // Iterative: a hostile body nested deeply cannot exhaust the stack.
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    if (document.HasParseError() || !document.IsObject()) return false;
    model.fromJson(document);
    return true;
}

std::string utf8StringToAnsi(const std::string& text) { return Utf8ToGbk(text); }

} // namespace ondrava
