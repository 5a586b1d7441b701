// The update-information reader on GBK files written here: values, key order, the DEST pairs, and
// damaged files.

#include "tests/support/temp_folder.h"
#include "update/update_info.h"

#include <gtest/gtest.h>

namespace {

using ondrava::ReadUpdateInfo;
using ondrava::UPDATE_INFO;
using ondrava::test::TempFolder;

// GBK bytes of the Chinese texts, as a file writer on the server's side stores them.
constexpr char kGbkHasUpdate[] = "\xD3\xD0\xB8\xFC\xD0\xC2";                         // 有更新
constexpr char kGbkFixedChains[] = "\xD0\xDE\xD5\xFD\xC1\xCB\xB6\xCF\xC1\xB4\xBC\xC6\xCB\xE3"; // 修正了断链计算
constexpr char kGbkVersion[] = "\xB0\xE6\xB1\xBE";                                   // 版本

UPDATE_INFO Read(const TempFolder& folder, std::string_view bytes) {
    UPDATE_INFO info;
    EXPECT_TRUE(ReadUpdateInfo(folder.WriteFile("update_pc.txt", bytes), &info));
    return info;
}

TEST(ReadUpdateInfo, VersionStartsAfterTheKeyAndTwoSkippedCharacters) {
    TempFolder folder;
    struct Case {
        std::string file;
        int version;
    };
    const Case cases[] = {
        {"[ONDRAVA_FLAG]:=231}", 231},
        {"[ONDRAVA_FLAG]xy231}", 231},
        // The skipped characters are characters, not bytes: two Chinese ones are four GBK bytes.
        {std::string("[ONDRAVA_FLAG]") + kGbkVersion + "231}", 231},
        // Read like atoi: blanks before, anything after the digits ends the number.
        {"[ONDRAVA_FLAG]:= 232 (2024)}", 232},
        // A "}" among the skipped characters does not end the value.
        {"[ONDRAVA_FLAG]}}233}", 233},
        // Only the first occurrence counts.
        {"[ONDRAVA_FLAG]:=240}[ONDRAVA_FLAG]:=250}", 240},
        {"[ONDRAVA_FLAG]:=x}", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Read(folder, c.file).version, c.version);
    }
}

TEST(ReadUpdateInfo, ReadsEveryKeyInAnyOrder) {
    TempFolder folder;
    const std::string file = std::string("garbage before\r\n") +
                             "[ONDRAVA_MD5]:=0A1B2C3D4E5F60718293A4B5C6D7E8F9}\r\n"
                             "[ONDRAVA_LENGTH]:=1048576}\r\n"
                             "[ONDRAVA_INFO]:=" + kGbkHasUpdate + "\r\n" + kGbkFixedChains + "}\r\n"
                             "[ONDRAVA_FILE]:=OndravaPc_231.zip}\r\n"
                             "[ONDRAVA_URL]:=https://update.example/myweb/}\r\n"
                             "[ONDRAVA_FLAG]:=231}\r\n";
    UPDATE_INFO info = Read(folder, file);
    EXPECT_EQ(info.version, 231);
    EXPECT_EQ(info.url, "https://update.example/myweb/");
    EXPECT_EQ(info.file, "OndravaPc_231.zip");
    EXPECT_EQ(info.md5, "0A1B2C3D4E5F60718293A4B5C6D7E8F9");
    EXPECT_EQ(info.length, 1048576);
    EXPECT_EQ(info.info, "有更新\r\n修正了断链计算");
    EXPECT_TRUE(info.destSources.empty());
}

TEST(ReadUpdateInfo, DestValuesWithoutASourceNameAreSkipped) {
    TempFolder folder;
    UPDATE_INFO info = Read(folder, "[ONDRAVA_DEST]:=update/OndravaPc,OndravaPc}"
                                    "[ONDRAVA_DEST]:=,lost}"
                                    "[ONDRAVA_DEST]:=nocomma}"
                                    "[ONDRAVA_DEST]:=data.ico,}"
                                    "[ONDRAVA_DEST]:=a,b,c}");
    EXPECT_EQ(info.destSources, (std::vector<std::string>{"update/OndravaPc", "data.ico", "a"}));
    // An empty target is kept: the updater then copies onto the source's own name.
    EXPECT_EQ(info.destTargets, (std::vector<std::string>{"OndravaPc", "", "b,c"}));
}

TEST(ReadUpdateInfo, MissingKeysLeaveFieldsEmptyAndTheVersionAsItWas) {
    TempFolder folder;
    UPDATE_INFO info;
    info.version = 7;
    info.url = "old";
    info.info = "old";
    info.length = 9;
    info.destSources = {"old"};
    info.destTargets = {"old"};
    ASSERT_TRUE(ReadUpdateInfo(folder.WriteFile("update_pc.txt", "[ONDRAVA_FILE]:=x.zip}"), &info));
    EXPECT_EQ(info.version, 7);
    EXPECT_EQ(info.file, "x.zip");
    EXPECT_EQ(info.url, "");
    EXPECT_EQ(info.info, "");
    EXPECT_EQ(info.length, 0);
    EXPECT_TRUE(info.destSources.empty());
    EXPECT_TRUE(info.destTargets.empty());

    UPDATE_INFO fresh = Read(folder, "[ONDRAVA_FLAG]:=231}");
    EXPECT_EQ(fresh.version, 231);
    EXPECT_EQ(fresh.info, "");
}

TEST(ReadUpdateInfo, UnreadableFilesLeaveTheRecordUntouched) {
    TempFolder folder;
    UPDATE_INFO info;
    info.version = 5;
    info.info = "kept";
    EXPECT_FALSE(ReadUpdateInfo(folder.Path() / "missing.txt", &info));
    EXPECT_FALSE(ReadUpdateInfo(folder.Path(), &info)); // a folder
    std::string big = "[ONDRAVA_FLAG]:=231}[ONDRAVA_INFO]:=big}";
    big.resize(ondrava::kMaxUpdateInfoBytes + 1, ' ');
    EXPECT_FALSE(ReadUpdateInfo(folder.WriteFile("big.txt", big), &info));
    EXPECT_EQ(info.version, 5);
    EXPECT_EQ(info.info, "kept");

    big.resize(ondrava::kMaxUpdateInfoBytes);
    ASSERT_TRUE(ReadUpdateInfo(folder.WriteFile("limit.txt", big), &info));
    EXPECT_EQ(info.info, "big");
}

TEST(ReadUpdateInfo, DamagedEntriesGiveEmptyFields) {
    TempFolder folder;
    struct Case {
        std::string file;
        std::string url;
    };
    const Case cases[] = {
        {"[ONDRAVA_URL]:=http://a/", ""},      // no "}"
        {"[ONDRAVA_URL]:", ""},                 // the key too near the end
        {"[ONDRAVA_URL]:=", ""},                // nothing after the skipped characters
        {"[ONDRAVA_URL]:=}", ""},               // an empty value
        {"[ONDRAVA_URL", ""},                   // half a key
        {"[ONDRAVA_URL]:=a\xFF\xFFz}", "a??z"}, // bytes that are not GBK become "?"
        // "}" is also a GBK trail byte: after a lead byte it belongs to the character (U+89F9).
        {"[ONDRAVA_URL]:=a\xD3}}", "a\u89F9"},
        {"[ONDRAVA_URL]:=a}\xD3", "a"},         // a lead byte at the very end
        {std::string("[ONDRAVA_URL]:=a\0b}", 19), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Read(folder, c.file).url, c.url);
    }
}

} // namespace
