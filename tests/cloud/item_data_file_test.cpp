// An item-data answer read as it streams: judged and read exactly as the whole answer is read by
// fromJsonString, however it arrives, with the data text handed on in pieces; and the file it
// becomes, which replaces its target whole or leaves it as it was.

#include "cloud/item_data_file.h"

#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/atomic_file_calls.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What one streamed read leaves behind. The data text is kept apart from the envelope because the
// reader passes it to the sink instead of storing it in `envelope.result`.
struct Streamed {
    JsonBodyRead read;
    TextResult envelope;
    std::string data; // the data text as it was handed on, UTF-8
};

// Reads `body` through ReadItemDataAnswer, given `piece` bytes at a time.
Streamed ReadStreamed(const std::string& body, std::size_t piece) {
    Streamed streamed;
    std::size_t at = 0;
    const AnswerSource source = [&](char* buffer, std::size_t size) {
        // The smallest of the reader's buffer, the wanted piece and what is left. At the end of
        // the body this is 0, which tells the reader that no more will come.
        const std::size_t n = std::min({size, piece, body.size() - at});
        std::copy_n(body.data() + at, n, buffer);
        at += n;
        return n;
    };
    const DataTextSink data = [&](std::string_view characters) { streamed.data += characters; };
    // The last argument limits the length of a text. 1 MiB is more than any text in the bodies
    // below, so the limit plays no part in these comparisons.
    streamed.read = ReadItemDataAnswer(source, streamed.envelope, data, 1 << 20);
    return streamed;
}

TEST(ItemDataAnswer, ReadAsItStreamsItIsJudgedAndReadAsTheWholeAnswer) {
    // A data text long enough to cross every buffer, with escapes that a server may write.
    std::string longData;
    // Every seventh group writes its slash as \/, which makes five characters in the body but four
    // in the text: 165715 characters stand for 160000. Escapes thus fall at many different offsets
    // of the reader's buffers.
    for (int i = 0; i < 40000; ++i) longData += i % 7 == 0 ? "QU\\/D" : "QUJD";
    // Counting the outer object, this body nests 64 levels deep and the next one 65. Both readers
    // have to draw the line at the same depth.
    const std::string deep = "{\"x\":" + std::string(63, '[') + std::string(63, ']') + ",\"result\":\"QUJD\"}";
    const std::string tooDeep = "{\"x\":" + std::string(64, '[') + std::string(64, ']') + ",\"result\":\"QUJD\"}";
    // No verdict stands beside a body, since fromJsonString supplies it. The list covers keys in
    // another order, given twice or nested, values of the wrong kind, a code beyond 32 bits
    // (4294967296 is 2^32), whole and partial byte order marks, and answers cut short. The body
    // with a NUL gives its length, 14, because a plain literal would end at the NUL.
    const std::string bodies[] = {
        R"({"code":200,"type":"success","message":"好","result":"QUJD","extras":null,"time":"t"})",
        R"({"result":"QUJD","code":200})",
        R"({"code":200,"result":"Q\u0055J\/\u002B+=="})",
        R"({"code":200,"result":null})",
        R"({"code":200,"result":""})",
        R"({"code":200})",
        R"({"result":"QUJD","result":"WFla","code":200,"code":"x","message":"a","message":[]})",
        R"({"x":{"result":"WFla","code":"y"},"result":"QUJD","code":200})",
        R"({"code":200,"result":7})",
        R"({"code":200,"result":{"data":"QUJD"}})",
        R"({"code":200,"result":["QUJD"]})",
        R"({"code":"200","result":"QUJD"})",
        R"({"code":4294967296,"result":"QUJD"})",
        R"({"code":-2147483648,"result":"QUJD"})",
        R"({"code":200,"message":{"a":1},"result":"QUJD"})",
        R"({"code":200,"type":["success"]})",
        R"({"code":200,"extras":true})",
        "{\"code\":200,\"result\":\"" + longData + "\"}",
        deep,
        tooDeep,
        std::string(70, '['),
        "\xEF\xBB\xBF{\"code\":200,\"result\":\"QUJD\"}",
        "\xEF{\"code\":200}",
        "\xBB\xBF{\"code\":200}",
        std::string("{\"code\":200}\0{", 14),
        R"("QUJD")",
        R"([{"code":200}])",
        R"({"code":200} x)",
        R"({"code":200,"result":"QU)",
        R"({"code":200,"result":"\uZZZZ"})",
        "",
        "abc",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 80));
        TextResult whole;
        const JsonBodyRead expected = fromJsonString(whole, body);
        // One byte at a time splits every escape and every multi-byte character; 7 bytes cut at
        // shifting places; 1 MiB exceeds every body, so there the reader's own buffer sets the
        // size.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
            SCOPED_TRACE(piece);
            const Streamed streamed = ReadStreamed(body, piece);
            EXPECT_EQ(streamed.read, expected);
            // A refused answer is compared by its verdict alone: the sink may already have
            // received pieces when a later byte spoils the answer.
            if (expected != JsonBodyRead::kRead) continue;
            EXPECT_EQ(streamed.envelope.code, whole.code);
            EXPECT_EQ(streamed.envelope.type, whole.type);
            EXPECT_EQ(streamed.envelope.message, whole.message);
            EXPECT_EQ(streamed.envelope.extras, whole.extras);
            EXPECT_EQ(streamed.envelope.time, whole.time);
            // The streamed text is UTF-8 while the whole reader gives GBK, so it is converted
            // before the comparison.
            EXPECT_EQ(Utf8ToGbk(streamed.data), whole.result);
        }
    }
}

// The limit counts as allowed: with 16, a message of 16 characters is read and one of 17 is
// refused. The message is the only text that reaches the limit, as the data text has 4 characters
// and the longest key 7.
TEST(ItemDataAnswer, ATextBeyondTheLimitMakesTheShapeWrong) {
    for (const std::size_t length : {std::size_t{16}, std::size_t{17}}) {
        const std::string body = "{\"code\":200,\"message\":\"" + std::string(length, 'm') + "\",\"result\":\"QUJD\"}";
        std::size_t at = 0;
        TextResult out;
        const JsonBodyRead read = ReadItemDataAnswer(
            [&](char* buffer, std::size_t size) {
                const std::size_t n = std::min(size, body.size() - at);
                std::copy_n(body.data() + at, n, buffer);
                at += n;
                return n;
            },
            out, [](std::string_view) {}, 16);
        EXPECT_EQ(read, length == 16 ? JsonBodyRead::kRead : JsonBodyRead::kWrongShape) << length;
    }
}

// ---- The file -----------------------------------------------------------------------------------

// The answer `body` through a spool into a file for `target`; the outcome of its commit, or nothing
// when `commit` is false (the file is let go uncommitted).
std::optional<DownloadSave> Download(const std::filesystem::path& target, const std::string& body, bool commit = true) {
    // The calls have a fixed order: open the spool, fill it with the answer, read the answer from
    // it, then commit. The target's name is given at the start, but nothing may appear there
    // before the commit.
    ItemDataFile file(target.string());
    EXPECT_TRUE(file.OpenSpool());
    EXPECT_TRUE(file.Spool(body.data(), body.size()));
    TextResult out;
    // This holds for the cases with bad data and the failing write as well: the answer itself is
    // well-formed JSON, and the trouble shows in the outcome of Commit.
    EXPECT_EQ(file.ReadAnswer(out), JsonBodyRead::kRead);
    // Returning here destroys `file` without a commit, which has to remove its traces just as a
    // failed commit does.
    if (!commit) return std::nullopt;
    const DownloadSave outcome = file.Commit();
    EXPECT_EQ(file.Commit(), outcome); // once only
    return outcome;
}

TEST(ItemDataFile, ReplacesItsTargetWholeOrLeavesItAsItWas) {
    const struct {
        const char* name;
        // JSON source including its quotes, pasted into the body as it stands; that is how one
        // case can be a bare null, and how \r\n reaches the reader as JSON escapes.
        const char* data; // the answer's result
        bool failWrite;
        std::optional<DownloadSave> outcome; // nothing: not committed
    } cases[] = {
        {"good data", R"("QUJDRA==")", false, DownloadSave::kSaved},
        {"line-wrapped", R"("QUJD\r\nRA==")", false, DownloadSave::kBadData},
        {"stray character", R"("QUJD!A==")", false, DownloadSave::kBadData},
        {"= inside", R"("QU=DRA==")", false, DownloadSave::kBadData},
        {"length not a multiple of 4", R"("QUJDRA=")", false, DownloadSave::kBadData},
        {"empty", R"("")", false, DownloadSave::kNoData},
        {"null", "null", false, DownloadSave::kNoData},
        {"the write fails", R"("QUJDRA==")", true, DownloadSave::kCannotWrite},
        {"let go uncommitted", R"("QUJDRA==")", false, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case runs without and with an old file, as a failure must neither create the target
        // nor touch what is there.
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (existing ? ", over a file" : ", new file"));
            TempFolder folder;
            const std::filesystem::path target = folder.Path() / "数据.dat";
            // The length is given because of the NUL inside: 3 + 1 + 5 = 9 bytes. Without it only
            // "old" would be written.
            if (existing) folder.WriteFile("数据.dat", std::string("old\0bytes", 9));

            AtomicFileCalls calls;
            // Fails as a full disk does, with -1 and errno set. In the other cases `calls` keeps
            // its defaults.
            if (c.failWrite) calls.write = [](int, const void*, std::size_t) -> ssize_t {
                errno = ENOSPC;
                return -1;
            };
            {
                // The replaced calls hold for this block only. Download's file object is gone by
                // its end too, so the checks below see what remains after its destructor.
                ScopedAtomicFileCalls scoped(calls);
                const std::string body = std::string(R"({"code":200,"result":)") + c.data + "}";
                // A case without an outcome doubles as the order not to commit, and Download then
                // returns nothing as well.
                EXPECT_EQ(Download(target, body, c.outcome.has_value()), c.outcome);
            }
            // "QUJDRA==" decodes to the four bytes ABCD. Each other outcome, the uncommitted one
            // included, falls to the branches below.
            if (c.outcome == DownloadSave::kSaved) {
                EXPECT_EQ(ReadAll(target), "ABCD");
            } else if (existing) {
                EXPECT_EQ(ReadAll(target), std::string("old\0bytes", 9));
            } else {
                EXPECT_FALSE(std::filesystem::exists(target));
            }
            // Neither the spool nor a temporary stays behind.
            EXPECT_EQ(EntriesIn(folder.Path()), c.outcome == DownloadSave::kSaved || existing ? 1 : 0);
        }
    }
}

} // namespace
