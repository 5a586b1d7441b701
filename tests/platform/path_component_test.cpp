// Outside names become paths only as one plain component.

#include "platform/path_component.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>

namespace {

using ondrava::IsSinglePathComponent;

TEST(PathComponent, AcceptsPlainNamesAndRefusesWhatClimbsOrSeparates) {
    struct Row {
        const char* name;
        bool accepted;
    };
    const Row rows[] = {
        {"DESIGN.rod", true}, {"..x", true},     {"a b.txt", true},    {"...", true},
        {"", false},          {".", false},      {"..", false},        {"../x", false},
        {"a/b", false},       {"a\\b", false},   {"/abs", false},      {"x\ty", false},
        {"x\x7f", false},     {"C:\\evil", false},
    };
    for (const Row& row : rows) EXPECT_EQ(IsSinglePathComponent(row.name), row.accepted) << row.name;
    EXPECT_FALSE(IsSinglePathComponent(std::string_view("a\0b", 3)));
}

TEST(PathComponent, AGbkTrailBackslashIsPartOfItsCharacterOnceDecoded) {
    // 淺 is 9C 5C in GBK: its second byte is a backslash only to a byte-wise reader.
    const std::string decoded = ondrava::GbkToUtf8("\x9c\x5c.rod");
    EXPECT_EQ(decoded, "\xe6\xb7\xba.rod");
    EXPECT_TRUE(IsSinglePathComponent(decoded));
}

} // namespace
