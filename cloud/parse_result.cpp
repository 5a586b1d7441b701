/*
 * Turns the UTF-8 body of an answer into a filled model and supplies the fixed messages in GBK.
 * fromJsonString lets the reader send its events through DepthLimitedBuilder into a document, then
 * hands the finished document to the model's fromJson. Its result keeps apart a body that is no
 * JSON object and one whose nesting or members do not fit.
 */
#include "cloud/parse_result.h"

#include "platform/text_codec.h"

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace ondrava {
namespace {

// Passes the parser's events on to the document, refusing the level beyond kMaxJsonDepth at once.
class DepthLimitedBuilder {
public:
    explicit DepthLimitedBuilder(rapidjson::Document& document) : document_(document) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned i) { return document_.Uint(i); }
    bool Int64(std::int64_t i) { return document_.Int64(i); }
    bool Uint64(std::uint64_t i) { return document_.Uint64(i); }
    bool Double(double d) { return document_.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
        return document_.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return document_.String(text, length, copy); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return document_.Key(text, length, copy); }
    // When Deeper refuses, the document never sees the event, and the false return ends the parse.
    bool StartObject() { return Deeper() && document_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        return document_.EndObject(members);
    }
    bool StartArray() { return Deeper() && document_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        return document_.EndArray(elements);
    }

    bool TooDeep() const { return tooDeep_; }

private:
    bool Deeper() {
        // The root object or array is level 1, and level kMaxJsonDepth still passes. For {"a":[1]}
        // depth_ runs 1, 2, 1, 0. The flag stays true after a refusal because no further event
        // follows.
        tooDeep_ = ++depth_ > kMaxJsonDepth;
        return !tooDeep_;
    }

    rapidjson::Document& document_;
    int depth_ = 0;
    bool tooDeep_ = false;
};

} // namespace

const std::string& NoAnswerMessage() {
    // Converted once, on the first call; the returned reference stays good for later callers.
    static const std::string message = Utf8ToGbk(kNoAnswerMessage);
    return message;
}

const std::string& JsonErrorMessage() {
    static const std::string message = Utf8ToGbk(kJsonErrorMessage);
    return message;
}

const std::string& BadDataMessage() {
    static const std::string message = Utf8ToGbk(kBadDataMessage);
    return message;
}

JsonBodyRead fromJsonString(ModelBase& model, std::string_view body) {
    rapidjson::Document document;
    bool tooDeep = false;
    bool parsed = false;
    // Iterative and depth-limited: a hostile body nested deeply can neither exhaust the stack nor keep
    // the parser busy.
    auto parse = [&](rapidjson::Document& handler) {
        DepthLimitedBuilder builder(handler);
        rapidjson::MemoryStream memory(body.data(), body.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> bytes(memory); // skips a BOM
        rapidjson::Reader reader;
        parsed = !reader.Parse<rapidjson::kParseIterativeFlag>(bytes, builder).IsError();
        tooDeep = builder.TooDeep();
        return parsed;
    };
    // Populate takes over the built root only when parse returns true; otherwise the document
    // stays null.
    document.Populate(parse);
    // A refused level also leaves parsed false, so this test must precede the next one, or deep
    // nesting would be reported as kNoObject.
    if (tooDeep) return JsonBodyRead::kWrongShape;
    if (!parsed || !document.IsObject()) return JsonBodyRead::kNoObject;
    // The document dies on return, so the model must copy what it keeps.
    return model.fromJson(document) ? JsonBodyRead::kRead : JsonBodyRead::kWrongShape;
}

std::string utf8StringToAnsi(const std::string& text) { return Utf8ToGbk(text); }

} // namespace ondrava
