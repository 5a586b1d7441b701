// Item data on the wire and on disk: base64 against RFC 4648's test vectors and round trips, the
// strict check with its length arithmetic (whole and piece by piece), and the name check after GBK
// decoding.

#include "cloud/cloud_data_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ondrava;

std::vector<unsigned char> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(CloudBase64, EncodesOnOneLinePaddedAndDecodesBack) {
    // RFC 4648's test vectors.
    const struct {
        const char* name;
        const char* bytes;
        const char* text;
    } cases[] = {
        {"one byte", "f", "Zg=="},        {"two bytes", "fo", "Zm8="},
        {"three bytes", "foo", "Zm9v"},   {"four bytes", "foob", "Zm9vYg=="},
        {"five bytes", "fooba", "Zm9vYmE="}, {"six bytes", "foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeBase64(Bytes(c.bytes)), c.text);
        EXPECT_EQ(DecodeBase64Strict(c.text), Bytes(c.bytes));
    }

    // Long data stays on one line (the filter would break it every 64 characters otherwise).
    std::vector<unsigned char> all;
    for (int repeat = 0; repeat < 4; ++repeat)
        for (int b = 0; b < 256; ++b) all.push_back(static_cast<unsigned char>(b));
    const std::string text = EncodeBase64(all);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.size(), (all.size() + 2) / 3 * 4);
    EXPECT_EQ(DecodeBase64Strict(text), all);
}

TEST(CloudBase64, StrictCheckAndLengthArithmetic) {
    const struct {
        const char* name;
        std::string text;
        std::optional<std::size_t> size; // empty: refused
    } cases[] = {
        {"8 characters ending in ==", "QUJDRA==", 4},
        {"8 characters ending in =", "QUJDREU=", 5},
        {"8 characters without =", "QUJDREVG", 6},
        {"empty", "", std::nullopt},
        {"line-wrapped", "QUJD\nREVG", std::nullopt},
        {"line break at the end", "QUJDREVG\n", std::nullopt},
        {"length not a multiple of 4", "QUJDREV", std::nullopt},
        {"stray character", "QUJD*EVG", std::nullopt},
        {"url-safe alphabet", "QUJD-_VG", std::nullopt},
        {"= inside", "QU=DREVG", std::nullopt},
        {"= before the last group", "QUJ=REVG", std::nullopt},
        {"three =", "QUJDR===", std::nullopt},
        {"only =", "====", std::nullopt},
        {"NUL inside", std::string("QUJD\0EVG", 8), std::nullopt},
        {"byte above 127", "QUJD\xC3" "EVG", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StrictBase64DecodedSize(c.text), c.size);
        const auto bytes = DecodeBase64Strict(c.text);
        ASSERT_EQ(bytes.has_value(), c.size.has_value());
        if (bytes) {
            EXPECT_EQ(bytes->size(), *c.size);
        }
        // Piece by piece, as a download arrives, wherever the pieces are cut.
        for (std::size_t piece = 1; piece <= 5; ++piece) {
            StrictBase64Decoder decoder;
            std::vector<unsigned char> pieces;
            for (std::size_t at = 0; at < c.text.size(); at += piece)
                decoder.Add(std::string_view(c.text).substr(at, piece), pieces);
            EXPECT_EQ(decoder.Whole(), c.size.has_value()) << piece;
            if (bytes) EXPECT_EQ(pieces, *bytes) << piece;
        }
    }
    EXPECT_EQ(DecodeBase64Strict("QUJDRA=="), Bytes("ABCD"));
    EXPECT_EQ(DecodeBase64Strict("QUJDREVG"), Bytes("ABCDEF"));
}

TEST(CloudNames, OnePlainComponentAfterGbkDecoding) {
    const struct {
        const char* name;
        std::string gbk;
        std::optional<std::string> utf8;
    } cases[] = {
        {"plain", "road.dat", "road.dat"},
        {"GBK name", "\xB9\xA4\xB3\xCC", "工程"},
        // 0x5C as a GBK trail byte is part of a character, not a separator.
        {"GBK trail byte 0x5C", "\xCA\x5C.txt", "\xE8\x94\xA6.txt"},
        {"empty", "", std::nullopt},
        {"dot", ".", std::nullopt},
        {"dot dot", "..", std::nullopt},
        {"climbs", "../x", std::nullopt},
        {"absolute", "/abs", std::nullopt},
        {"two components", "a/b", std::nullopt},
        {"backslash", "a\\b", std::nullopt},
        {"NUL", std::string("a\0b", 3), std::nullopt},
        {"control character", "a\tb", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CloudNameAsPathComponent(c.gbk), c.utf8);
    }
}

} // namespace
