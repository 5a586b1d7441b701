/*
 * Checks how a header record is decoded into plate count, mode, marker type and design line
 * offset, and when it is refused. The Header helper builds the record in memory, so no file is
 * opened; the record count passed next to it stands for the file's length. One test decodes a good
 * header, the other runs a table of bad ones and ends on the largest accepted count.
 */
#include "files/subgrade_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using ondrava::ReadSubgradeLayout;
using ondrava::SubgradeLayout;

namespace {

// The record starts zeroed and one byte less than the buffer is copied, so Text stays terminated
// even for a text that fills it.
COORDINATE Header(const char* text, double x, double plates, double mode) {
    COORDINATE header{};
    std::strncpy(header.Text, text, sizeof header.Text - 1);
    header.X = x;
    header.Y = plates;
    header.Z = mode;
    return header;
}

} // namespace

TEST(SubgradeLayout, ReadsTheHeaderOfAFileThatFitsIt) {
    SubgradeLayout layout;
    ASSERT_TRUE(ReadSubgradeLayout(Header("4", 1.25, 3.9, 2.0), 4, &layout));
    EXPECT_EQ(layout.plates, 3); // integer parts
    EXPECT_EQ(layout.mode, 2);
    EXPECT_EQ(layout.markerType, 4);
    EXPECT_DOUBLE_EQ(layout.designLineOffset, 1.25);
}

TEST(SubgradeLayout, RefusesHeadersThatDoNotFitTheFile) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        COORDINATE header;
        int records;
    } rows[] = {
        {"no plates", Header("0", 0, 0, 1), 10},
        {"negative count", Header("0", 0, -2, 1), 10},
        {"too many plates", Header("0", 0, 1001, 1), 5000},
        {"definitions past the end", Header("0", 0, 4, 1), 4},
        {"count not a number", Header("0", 0, nan, 1), 10},
        {"mode beyond int", Header("0", 0, 2, 1e12), 10},
        {"infinite count", Header("0", 0, INFINITY, 1), 10},
    };
    for (const auto& row : rows) {
        SubgradeLayout layout;
        // A count left over from earlier use must not survive a refusal, hence the 7 that has to
        // become 0.
        layout.plates = 7;
        EXPECT_FALSE(ReadSubgradeLayout(row.header, row.records, &layout)) << row.name;
        EXPECT_EQ(layout.plates, 0) << row.name;
    }
    SubgradeLayout layout;
    // 1000 plates and the header itself need 1001 records; by the same sum the row with 4 plates
    // in 4 records is refused.
    EXPECT_TRUE(ReadSubgradeLayout(Header("0", 0, 1000, 1), 1001, &layout)); // the largest that fits
}
