#include "cloud/item_data_file.h"

#include "platform/text_codec.h"

#include <rapidjson/reader.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace ondrava {
namespace {

// The answer as RapidJSON's in-situ input stream. In-situ parsing writes every string it decodes
// back through the stream (PutBegin, Put, PutEnd); this stream keeps such a string in a text of its
// own, up to a limit, or hands it on to the data sink piece by piece when it was asked to route the
// next string there. The string pointer the parser passes on is therefore meaningless: the handler
// takes the text from the stream.
class AnswerStream {
public:
    using Ch = char;

    AnswerStream(const AnswerSource& source, const DataTextSink& data, std::size_t textLimit)
        : source_(source), data_(data), textLimit_(textLimit), buffer_(kBufferSize) {
        Refill();
        // A byte-order mark is skipped as RapidJSON's own UTF-8 stream skips it: each of its three
        // bytes in turn where it stands, whether the one before was there or not.
        for (const unsigned char mark : {0xEFu, 0xBBu, 0xBFu})
            if (static_cast<unsigned char>(current_) == mark) Take();
        taken_ = 0;
    }

    Ch Peek() const { return current_; }
    Ch Take() {
        const Ch c = current_;
        ++taken_;
        if (++position_ < size_) current_ = buffer_[position_];
        else Refill();
        return c;
    }
    std::size_t Tell() const { return taken_; }

    Ch* PutBegin() {
        routing_ = routeNext_;
        routeNext_ = false;
        text_.clear();
        overflow_ = false;
        return nullptr;
    }
    void Put(Ch c) {
        if (routing_) {
            routed_.push_back(c);
            // The last character is held back: the parser ends every string with a '\0' of its own.
            if (routed_.size() > kPiece) {
                data_(std::string_view(routed_.data(), routed_.size() - 1));
                routed_.erase(routed_.begin(), routed_.end() - 1);
            }
        } else if (text_.size() <= textLimit_) {
            text_.push_back(c);
        } else {
            overflow_ = true;
        }
    }
    void Flush() {}
    std::size_t PutEnd(Ch*) {
        if (routing_) {
            routing_ = false;
            lastRouted_ = true;
            if (routed_.size() > 1) data_(std::string_view(routed_.data(), routed_.size() - 1));
            routed_.clear();
            return 1;
        }
        lastRouted_ = false;
        if (!overflow_ && !text_.empty()) text_.pop_back();
        return text_.size() + 1;
    }

    // The next string parsed goes to the data sink; any other value cancels that.
    void RouteNextString() { routeNext_ = true; }
    void CancelRoute() { routeNext_ = false; }
    // The last string parsed: whether it went to the sink, else its text and whether it was longer
    // than the limit.
    bool LastRouted() const { return lastRouted_; }
    const std::string& Text() const { return text_; }
    bool Overflowed() const { return overflow_; }

private:
    static constexpr std::size_t kBufferSize = 1 << 16;
    static constexpr std::size_t kPiece = 1 << 16;

    void Refill() {
        position_ = 0;
        size_ = 0;
        while (size_ < buffer_.size()) {
            const std::size_t got = source_(buffer_.data() + size_, buffer_.size() - size_);
            if (got == 0) break;
            size_ += got;
        }
        current_ = size_ > 0 ? buffer_[0] : '\0';
    }

    const AnswerSource& source_;
    const DataTextSink& data_;
    const std::size_t textLimit_;
    std::vector<char> buffer_;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
    std::size_t taken_ = 0;
    Ch current_ = '\0';
    bool routeNext_ = false;
    bool routing_ = false;
    bool lastRouted_ = false;
    std::vector<char> routed_;
    std::string text_;
    bool overflow_ = false;
};

// The envelope's members as the SAX events come: the first of each known key counts (as a lookup
// in a parsed document finds it), every value is checked for its kind as readJsonField checks it,
// and the nesting is counted to refuse the level beyond kMaxJsonDepth at once.
class ItemDataHandler {
public:
    ItemDataHandler(AnswerStream& stream, TextResult& out) : stream_(stream), out_(out) {}

    bool Null() { return Scalar(Kind::null); }
    bool Bool(bool) { return Scalar(Kind::other); }
    bool Int(int i) { return Integer(i); }
    bool Uint(unsigned u) { return u <= INT_MAX ? Integer(static_cast<int>(u)) : Scalar(Kind::other); }
    bool Int64(std::int64_t i) {
        return i >= INT_MIN && i <= INT_MAX ? Integer(static_cast<int>(i)) : Scalar(Kind::other);
    }
    bool Uint64(std::uint64_t) { return Scalar(Kind::other); }
    bool Double(double) { return Scalar(Kind::other); }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return Scalar(Kind::other); }
    bool String(const char*, rapidjson::SizeType, bool) {
        if (stream_.Overflowed()) wrongShape_ = true;
        return Scalar(Kind::string);
    }
    bool Key(const char*, rapidjson::SizeType, bool) {
        if (stream_.Overflowed()) wrongShape_ = true;
        if (depth_ != 1) return true;
        member_ = MemberOf(stream_.Text());
        if (member_ != Member::other) {
            // A key given again is looked past, as a parsed document's lookup finds the first.
            const auto bit = 1u << static_cast<unsigned>(member_);
            if (seen_ & bit) member_ = Member::other;
            seen_ |= bit;
        }
        if (member_ == Member::result) stream_.RouteNextString();
        return true;
    }
    bool StartObject() { return Open(Kind::object); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(Kind::other); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

    bool RootIsObject() const { return rootIsObject_; }
    bool TooDeep() const { return tooDeep_; }
    bool WrongShape() const { return wrongShape_; }
    const std::string& TypeText() const { return typeText_; }

private:
    enum class Member : unsigned { code, type, message, result, extras, time, other };
    enum class Kind { null, string, object, other };

    static Member MemberOf(const std::string& key) {
        static const struct {
            const char* key;
            Member member;
        } known[] = {{"code", Member::code},     {"type", Member::type},     {"message", Member::message},
                     {"result", Member::result}, {"extras", Member::extras}, {"time", Member::time}};
        for (const auto& each : known)
            if (key == each.key) return each.member;
        return Member::other;
    }

    bool Integer(int value) {
        stream_.CancelRoute();
        if (depth_ == 0) rootSeen_ = true;
        if (depth_ != 1) return true;
        if (member_ == Member::code) out_.code = value;
        else if (member_ != Member::other) wrongShape_ = true;
        return true;
    }

    // A value that is no integer: at the envelope's level it must suit its member.
    bool Scalar(Kind kind) {
        const bool routed = kind == Kind::string && stream_.LastRouted();
        stream_.CancelRoute();
        if (depth_ == 0) rootSeen_ = true;
        if (depth_ != 1) return true;
        switch (member_) {
        case Member::code: wrongShape_ |= kind != Kind::null; break;
        case Member::result: wrongShape_ |= kind != Kind::null && !routed; break;
        case Member::type: Text(kind, typeText_); break;
        case Member::message: Text(kind, out_.message); break;
        case Member::extras: Text(kind, out_.extras); break;
        case Member::time: Text(kind, out_.time); break;
        case Member::other: break;
        }
        return true;
    }

    void Text(Kind kind, std::string& field) {
        if (kind == Kind::string) field = Utf8ToGbk(stream_.Text());
        else if (kind != Kind::null) wrongShape_ = true;
    }

    bool Open(Kind kind) {
        if (depth_ == 0 && !rootSeen_) rootIsObject_ = kind == Kind::object;
        rootSeen_ = true;
        if (depth_ == 1 && member_ != Member::other) Scalar(kind); // a list or object where a member wants a value
        stream_.CancelRoute();
        if (++depth_ > kMaxJsonDepth) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }
    bool Close() {
        --depth_;
        return true;
    }

    AnswerStream& stream_;
    TextResult& out_;
    int depth_ = 0;
    bool rootSeen_ = false;
    bool rootIsObject_ = false;
    bool tooDeep_ = false;
    bool wrongShape_ = false;
    Member member_ = Member::other;
    unsigned seen_ = 0;
    std::string typeText_;
};

// The folder a path's file lies in.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

JsonBodyRead ReadItemDataAnswer(const AnswerSource& source, TextResult& out, const DataTextSink& data,
                                std::size_t textLimit) {
    TextResult read = out;
    read.code = 0;
    read.message.clear();
    read.extras.clear();
    read.time.clear();
    AnswerStream stream(source, data, textLimit);
    ItemDataHandler handler(stream, read);
    rapidjson::Reader reader;
    const bool parsed =
        !reader.Parse<rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag>(stream, handler).IsError();
    if (handler.TooDeep()) return JsonBodyRead::kWrongShape;
    if (!parsed || !handler.RootIsObject()) return JsonBodyRead::kNoObject;
    if (handler.WrongShape()) return JsonBodyRead::kWrongShape;
    read.type = resultTypeFromText(handler.TypeText());
    out = std::move(read);
    return JsonBodyRead::kRead;
}

ItemDataFile::ItemDataFile(std::string utf8Path) : path_(std::move(utf8Path)) {}

ItemDataFile::~ItemDataFile() {
    if (spool_ >= 0) ::close(spool_);
}

bool ItemDataFile::OpenSpool() {
    const std::string folder = FolderOf(path_);
    spool_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (spool_ < 0) {
        // A file system without unnamed files: a named one, unlinked at once.
        std::string name = folder + "/.ondrava-download-XXXXXX";
        spool_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (spool_ >= 0) ::unlink(name.c_str());
    }
    spoolFailed_ = spool_ < 0;
    return !spoolFailed_;
}

bool ItemDataFile::Spool(const char* data, std::size_t size) {
    while (size > 0 && !spoolFailed_) {
        const ssize_t written = ::write(spool_, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            spoolFailed_ = true;
            break;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return !spoolFailed_;
}

JsonBodyRead ItemDataFile::ReadAnswer(TextResult& out) {
    if (spool_ < 0 || ::lseek(spool_, 0, SEEK_SET) != 0) return JsonBodyRead::kNoObject;
    const AnswerSource source = [this](char* buffer, std::size_t size) -> std::size_t {
        for (;;) {
            const ssize_t got = ::read(spool_, buffer, size);
            if (got < 0 && errno == EINTR) continue;
            return got < 0 ? 0 : static_cast<std::size_t>(got);
        }
    };
    const DataTextSink data = [this](std::string_view characters) { Decode(characters); };
    // The envelope's other texts are short; the answer as a whole may be long.
    const JsonBodyRead read = ReadItemDataAnswer(source, out, data, std::size_t{16} << 20);
    if (decoder_.Whole() && writerOpened_ && !writeFailed_) writeFailed_ = !writer_.Finish().Succeeded();
    return read;
}

void ItemDataFile::Decode(std::string_view characters) {
    bytes_.clear();
    if (!decoder_.Add(characters, bytes_) || writeFailed_ || bytes_.empty()) return;
    if (!writerOpened_) {
        writerOpened_ = true;
        writeFailed_ = !writer_.Open(path_).Succeeded();
    }
    if (!writeFailed_) writeFailed_ = !writer_.Write(bytes_).Succeeded();
}

DownloadSave ItemDataFile::Commit() {
    if (outcome_) return *outcome_;
    DownloadSave outcome = DownloadSave::kCannotWrite;
    if (spoolFailed_) outcome = DownloadSave::kCannotWrite;
    else if (decoder_.Characters() == 0) outcome = DownloadSave::kNoData;
    else if (!decoder_.Whole()) outcome = DownloadSave::kBadData;
    else if (!writeFailed_ && writer_.Commit().Replaced()) outcome = DownloadSave::kSaved;
    if (outcome != DownloadSave::kSaved) writer_.Abandon();
    outcome_ = outcome;
    return outcome;
}

void parseItemDataAnswer(TextResult& out, const httplib::Result& answer, ItemDataFile& file) {
    if (file.SpoolFailed()) {
        out.type = ResultType::error;
        out.message = NoAnswerMessage();
        return;
    }
    if (!beginParseResult(out, answer)) return;
    try {
        if (file.ReadAnswer(out) == JsonBodyRead::kWrongShape) markWrongShape(out);
    } catch (...) {
        out.message = JsonErrorMessage();
        out.extras.clear();
    }
}

} // namespace ondrava
