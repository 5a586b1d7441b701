// The layer table, and the DXF file: the same bytes as dxflib's own file writer for the same calls
// (and under a decimal-comma locale), the groups of each entity kind as worked out by hand, the
// progress, a failed commit, and entity lists no builder makes. dxf_check.py reads the files back
// with ezdxf.

#include "drawing/dxf_export.h"
#include "drawing/layer_table.h"
#include "platform/text_codec.h"

#include <dxflib/dl_dxf.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include "tests/support/atomic_file_calls.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace ondrava;
using namespace std::string_literals;
using ondrava::test::EntriesIn;
using ondrava::test::ScopedAtomicFileCalls;
using ondrava::test::TempFolder;

// The tests hand small display lists to the export and compare the resulting text or bytes with
// literals. Most go through Build, which writes to memory and checks for success; EntitiesSection
// and Count then narrow the text to what a test asserts. WriteDxf into dxflib's file writer serves
// as the reference for BuildDxf, and ExportDxf is run against real temporary folders, with single
// file calls made to fail. Each test makes its own lists, and the two that change process-wide
// state, the locale and the file calls, limit that change to the exports it is meant for.
constexpr double kPi = 3.141592653589793;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Exports one list and returns the text. The result is checked with EXPECT because the ASSERT
// macros return without a value and so cannot stand in a function that returns a string.
std::string Build(const CGraphData& list, const CGraphData* plan = nullptr,
                  const DxfProgress& progress = {}) {
    const CGraphData* lists[] = {&list};
    std::string out;
    EXPECT_EQ(BuildDxf(&out, progress, 1, lists, plan), 0);
    return out;
}

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps line ends and control bytes as they are on disk, which the byte
    // comparisons depend on.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// From the section's name to the group that ends it: "ENTITIES\n ... \n  0\n".
std::string EntitiesSection(const std::string& dxf) {
    // A missing section gives npos here, and the second search from npos also finds nothing, so
    // the caller gets an empty string. The final "  0\n" stays in the result, so even a section
    // without entities has one group 0.
    const std::size_t from = dxf.find("ENTITIES\n");
    const std::size_t to = dxf.find("ENDSEC\n", from);
    return from == std::string::npos || to == std::string::npos ? std::string() : dxf.substr(from, to - from);
}

// Counts matches that do not overlap: the search resumes after the whole match. `what` must not be
// empty, or the position would never advance.
int Count(const std::string& text, const std::string& what) {
    int found = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++found;
    return found;
}

// ---- The layer table ---------------------------------------------------------------------------

TEST(LayerTable, NamesAndRefusals) {
    // Index 30 is the last one with a name; 31, tried below, is the first one refused.
    const struct {
        unsigned index;
        const char* utf8;
    } rows[] = {{0, "交点线"}, {11, "开挖轮廓线"}, {24, "观测角度方向"}, {30, "计算结果"}};
    for (const auto& row : rows) {
        char name[kLayerNameBytes];
        // On two char pointers EXPECT_EQ compares addresses, so this checks that the caller's own
        // buffer comes back; the text is checked by the next two lines.
        EXPECT_EQ(GetLayerName(row.index, name), name);
        EXPECT_EQ(GbkToUtf8(name), row.utf8) << row.index;
        EXPECT_EQ(LayerName(row.index), std::string_view(name));
    }
    // Strictly less, because the buffer of kLayerNameBytes must also hold the terminating zero.
    for (unsigned index = 0; index < kDrawingLayerCount; ++index)
        EXPECT_LT(LayerName(index).size(), kLayerNameBytes) << index;

    // A refused index returns the buffer with its content unchanged, so a caller cannot tell a
    // refusal by the pointer.
    char untouched[kLayerNameBytes] = "keep";
    EXPECT_EQ(GetLayerName(31, untouched), untouched);
    EXPECT_STREQ(untouched, "keep");
    EXPECT_EQ(GetLayerName(UINT_MAX, untouched), untouched);
    EXPECT_STREQ(untouched, "keep");
    EXPECT_EQ(GetLayerName(0, nullptr), nullptr);
    EXPECT_TRUE(LayerName(31).empty());
}

// ---- The bytes ---------------------------------------------------------------------------------

// Every kind of entity with values from 1e-9 to 1e200 of both signs, decimals that round on a tie,
// -0.0, GBK texts and every layer, colour and pen style.
CGraphData MixedList(int count, unsigned seed) {
    // The fixed seed makes runs of one build repeat. Tests may compare two exports of the same
    // list, but should not expect particular values: the distributions and the order in which
    // arguments are evaluated differ between standard libraries and compilers.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-9, 200);
    const auto value = [&] {
        // The first draw only decides whether the value is extreme: 17 of the 210 exponents from
        // -9 to 200 are multiples of 12, and for those a second draw gives the power of ten. The
        // others use 10^3, so ordinary coordinates prevail.
        return mantissa(random) * std::pow(10.0, exponent(random) % 12 == 0 ? exponent(random) : 3);
    };
    const int colours[] = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF, 0, 0x808080};
    CGraphData list;
    for (int i = 0; i < count; ++i) {
        // The layer runs from -1 to 31, one step beyond the valid 0 to 30 at both ends. The cycles
        // of 9, 33 and 5 share few factors, so colours, layers and styles meet in many
        // combinations.
        const int colour = colours[i % 9], layer = i % 33 - 1, style = i % 5;
        list.AddLine(colour, 1, style, layer, 1, value(), value(), value(), value());
        // Three vertices of x, y and a third value. The small x is 2^-17, which a double holds
        // exactly, so its final digit 5 is a true tie when rounded.
        const double vertices[] = {value(), value(), 0, 0.00000762939453125, -0.0, 5, value(), value(), 0};
        list.AddPline(colour, i % 60, style, layer, 1, 3, vertices, 0);
        list.AddCircle(colour, 1, 0, layer, 1, 0, value(), value(), std::fabs(value()));
        list.AddArc(colour, 1, style, layer, 1, 0, value(), value(), 1 + i, i * 0.1, i * 0.1 + 1);
        // Height starts at 0.5 and never reaches 0, since a text of height 0 is left out of the
        // file.
        list.AddText(colour, layer, 1, 0.5f + i % 7, 0.3f + i % 3,
                     Utf8ToGbk("桩号 K" + std::to_string(i)).c_str(), 0, value(), value(), i % 360 - 180.0);
    }
    CGraphData::CGraphPoint point;
    point.x = 1.25;
    point.y = -2.5;
    list.AppendPoint(point);
    return list;
}

TEST(DxfExport, WritesWhatDxflibsFileWriterWritesForTheSameCalls) {
    const CGraphData list = MixedList(400, 7);
    const CGraphData plan = MixedList(3, 8);
    // The null slot in the middle must be skipped without ending the export, and `plan` serves
    // both as a list to draw and as the source of the header's extents.
    const CGraphData* lists[] = {&list, nullptr, &plan};

    TempFolder folder;
    const std::filesystem::path path = folder.Path() / "dxflib.dxf";
    unsigned long nextHandle = 0;
    {
        // The block destroys the writer, which closes the file, before ReadFile opens it. The next
        // handle has to be fetched while the writer still exists.
        DL_WriterA file(path.c_str());
        ASSERT_FALSE(file.openFailed());
        ASSERT_EQ(WriteDxf(file, {}, 3, lists, &plan), 0);
        nextHandle = file.getNextHandle();
    }
    std::string built;
    ASSERT_EQ(BuildDxf(&built, {}, 3, lists, &plan), 0);
    // Where dxflib's header says FFFF the built file gives the next handle as the handle seed.
    std::string written = ReadFile(path);
    const std::string seed = "\n$HANDSEED\n  5\nFFFF\n";
    const std::size_t at = written.find(seed);
    ASSERT_NE(at, std::string::npos);
    char hex[32];
    std::snprintf(hex, sizeof hex, "%lX", nextHandle);
    // The last five characters of `seed` are FFFF and its newline, so size() - 5 is where FFFF
    // starts. The handle may have fewer or more than four digits, and replace then shifts the
    // rest, so the sizes can be compared only after this step.
    written.replace(at + seed.size() - 5, 4, hex);
    // This must stop the test on a difference: the std::mismatch below reads as many bytes from
    // `written` as `built` has.
    ASSERT_EQ(built.size(), written.size());
    // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing both whole files; the offset
    // is enough to find the place.
    EXPECT_TRUE(built == written) << "first difference at byte "
                                  << std::mismatch(built.begin(), built.end(), written.begin()).first -
                                         built.begin();
    // One polyline for each step of the two lists, 400 + 3.
    EXPECT_EQ(Count(built, "\n  0\nLWPOLYLINE\n"), 403);
}

// A decimal comma and digit grouping in the C and the C++ locale change nothing.
TEST(DxfExport, IgnoresTheLocale) {
    const CGraphData list = MixedList(50, 3);
    const std::string plain = Build(list, &list);

    // Copied into a string because a later setlocale call may overwrite the buffer it returned.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    const std::locale savedCpp;
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is not installed";
    std::locale::global(std::locale("de_DE.UTF-8"));
    const std::string german = Build(list, &list);
    // Restored before the check. std::locale::global also sets the C locale when the locale has a
    // name, so the saved C locale has to be put back last.
    std::locale::global(savedCpp);
    std::setlocale(LC_ALL, savedC.c_str());
    EXPECT_TRUE(german == plain);
}

// The groups after an entity's handle, worked out from the DXF reference: layer, colour, line weight
// by default, line-type scale, line type, then the geometry.
TEST(DxfExport, EntityGroups) {
    const std::string excavation = std::string(LayerName(11)), annotation = std::string(LayerName(3));
    const std::string head = "100\nAcDbEntity\n  8\n";
    const double plineVertices[] = {0, 0, 9, 10.5, -2, 9};
    // Colours hold red in the low byte: 0x0000FF becomes DXF colour 1, while grey 0x808080 has no
    // such index and is written as the number 8421504. Pen widths are hundredths, 50 giving 0.5. A
    // text's group 41 is width over height, here 1 / 2 = 0.5. Layer 31 has no name and falls back
    // to "0".
    const struct Row {
        const char* name;
        // A plain function pointer takes only lambdas without captures, which is why the vertices
        // arrive as an argument.
        void (*add)(CGraphData&, const double*);
        // A fragment to be found anywhere in the section, so a row may begin after the layer or
        // stop before the geometry.
        std::string groups;
    } rows[] = {
        {"red dash-dot line on layer 11",
         [](CGraphData& l, const double*) { l.AddLine(0x0000FF, 1, 3, 11, 1, 0, 0, 10, 5); },
         head + excavation +
             "\n 62\n1\n370\n-1\n 48\n0.1\n  6\nDASHDOT\n100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n "
             "11\n10.0\n"
             " 21\n5.0\n 31\n0.0\n"},
        {"grey line on layer 31",
         [](CGraphData& l, const double*) { l.AddLine(0x808080, 1, 1, 31, 1, 1, 2, 3, 4); },
         head + "0\n 62\n8421504\n370\n-1\n 48\n0.1\n  6\nDASHED\n100\nAcDbLine\n"},
        {"polyline of pen 50: width 0.5 after the head, the third values not written",
         [](CGraphData& l, const double* v) { l.AddPline(0x00FF00, 50, 3, 11, 1, 2, v, 0); },
         head + excavation +
             "\n 62\n3\n370\n-1\n 48\n0.1\n  6\nContinuous\n100\nAcDbPolyline\n 90\n2\n 70\n0\n 43\n0.5\n"
             " 10\n0.0\n 20\n0.0\n 10\n10.5\n 20\n-2.0\n  0\n"},
        {"polyline of pen 2: width 0.02",
         [](CGraphData& l, const double* v) { l.AddPline(0, 2, 0, 0, 1, 2, v, 0); },
         "AcDbPolyline\n 90\n2\n 70\n0\n 43\n0.02\n 10\n0.0\n 20\n0.0\n 10\n10.5\n 20\n-2.0\n  0\n"},
        {"arc across 0 in degrees",
         [](CGraphData& l, const double*) {
             // 1.5 pi and 2.5 pi become 270 and 450 degrees: the end angle is not reduced to 90.
             l.AddArc(0xFFFFFF, 1, 0, 3, 1, 0, 5, 6, 2, 1.5 * kPi, 2.5 * kPi);
         },
         "\n 62\n7\n370\n-1\n 48\n0.1\n  6\nContinuous\n100\nAcDbCircle\n 10\n5.0\n 20\n6.0\n 30\n0.0\n"
         " 40\n2.0\n100\nAcDbArc\n 50\n270.0\n 51\n450.0\n"},
        {"circle", [](CGraphData& l, const double*) { l.AddCircle(0xFF0000, 9, 9, 3, 1, 0, -1, -2, 0.25); },
         "\n 62\n5\n370\n-1\n 48\n0.1\n  6\nContinuous\n100\nAcDbCircle\n 10\n-1.0\n 20\n-2.0\n 30\n0.0\n"
         " 40\n0.25\n  0\n"},
        {"text of height 2, width 1, at 90 degrees, dashed as texts are",
         [](CGraphData& l, const double*) { l.AddText(0xFFFF00, 3, 1, 2.0f, 1.0f, "K1", 1, 1, 2, 90); },
         head + annotation +
             "\n 62\n4\n370\n-1\n 48\n0.1\n  6\nDASHED\n100\nAcDbText\n 10\n1.0\n 20\n2.0\n 30\n0.0\n "
             "40\n2.0\n"
             "  1\nK1\n 50\n90.0\n 41\n0.5\n  7\nStandard\n 71\n0\n 72\n0\n 11\n1.0\n 21\n2.0\n 31\n0.0\n"},
        {"point",
         [](CGraphData& l, const double*) {
             CGraphData::CGraphPoint p;
             p.colour = 0xFF00FF;
             p.x = 3;
             p.y = 4;
             l.AppendPoint(p);
         },
         "\n 62\n6\n370\n-1\n 48\n0.1\n  6\nContinuous\n100\nAcDbPoint\n 10\n3.0\n 20\n4.0\n 30\n0.0\n"},
    };
    for (const Row& row : rows) {
        // A fresh list for each row, so that a match cannot come from another row's entity.
        CGraphData list;
        row.add(list, plineVertices);
        const std::string entities = EntitiesSection(Build(list));
        EXPECT_NE(entities.find(row.groups), std::string::npos) << row.name << "\n" << entities;
    }
}

// The header declares the code page right after dxflib's variables, then the plan's box.
TEST(DxfExport, HeaderCodePageAndPlanExtents) {
    CGraphData plan;
    // The line falls from y 200.5 to -400, so the box has to sort the coordinates: minimum (100,
    // -400), maximum (300, 200.5). As the plan is not among the lists, its line must not appear in
    // the entities.
    plan.AddLine(0, 1, 0, 0, 1, 100, 200.5, 300, -400);
    const CGraphData detail;
    const std::string dxf = Build(detail, &plan);
    EXPECT_NE(dxf.find("\n  9\n$DWGCODEPAGE\n  3\nANSI_936\n  9\n$EXTMIN\n 10\n100.0\n 20\n-400.0\n"
                       "  9\n$EXTMAX\n 10\n300.0\n 20\n200.5\n  9\n$PSVPSCALE\n 40\n0.0\n  0\nENDSEC\n"),
              std::string::npos);
    // Without a plan both corners are written as zeros.
    EXPECT_NE(Build(detail).find("$EXTMIN\n 10\n0.0\n 20\n0.0\n  9\n$EXTMAX\n 10\n0.0\n 20\n0.0\n"),
              std::string::npos);
    // One more than the 31 names of the layer table. The heading of the DXF table carries LAYER
    // under group 2 and is not counted.
    EXPECT_EQ(Count(dxf, "\n  0\nLAYER\n"), 32);
    EXPECT_EQ(EntitiesSection(dxf), "ENTITIES\n  0\n");
    EXPECT_TRUE(dxf.ends_with("\n  0\nENDSEC\n  0\nEOF\n"));
}

// ---- Progress ----------------------------------------------------------------------------------

TEST(DxfExport, ProgressRisesToAHundredTellingEachChangeOnce) {
    std::vector<int> everyPercent;
    for (int p = 1; p <= 100; ++p)
        everyPercent.push_back(p);
    // 31 layer steps alone: 100 / 31 per step, truncated.
    const std::vector<int> layersOnly = {3,  6,  9,  12, 16, 19, 22, 25, 29, 32, 35, 38, 41, 45, 48, 51,
                                         54, 58, 61, 64, 67, 70, 74, 77, 80, 83, 87, 90, 93, 96, 100};
    // The steps are the 31 layers plus every entity slot, empty ones included: 31 + 69 = 100 and
    // 31 + 260 + 9 = 300. With 300 steps a percent is reached at every third one and must still be
    // told once.
    const struct Row {
        const char* name;
        int lines, nullSlots;
        std::vector<int> want;
    } rows[] = {
        {"69 entities: 100 steps", 69, 0, everyPercent},
        {"260 entities and 9 empty slots: 300 steps", 260, 9, everyPercent},
        {"no entity", 0, 0, layersOnly},
    };
    for (const Row& row : rows) {
        CGraphData list;
        for (int i = 0; i < row.lines; ++i)
            list.AddLine(0, 1, 0, 0, 1, i, 0, i, 1);
        for (int i = 0; i < row.nullSlots; ++i)
            list.texts.push_back(nullptr);
        std::vector<int> told;
        Build(list, nullptr, [&](int percent) { told.push_back(percent); });
        EXPECT_EQ(told, row.want) << row.name;
    }
}

// ---- Committing the file -----------------------------------------------------------------------

AtomicFileCalls Failing(const char* step) {
    AtomicFileCalls calls;
    // Fails as the POSIX calls do, with errno set and -1 returned. The replacements below copy
    // this lambda, since they outlive the function.
    const auto fail = [](int error) {
        errno = error;
        return -1;
    };
    if (std::strcmp(step, "open") == 0) calls.open = [=](const char*, int, mode_t) { return fail(EACCES); };
    if (std::strcmp(step, "write") == 0)
        calls.write = [=](int, const void*, std::size_t) { return ssize_t(fail(ENOSPC)); };
    if (std::strcmp(step, "fsync") == 0) calls.fsync = [=](int) { return fail(EIO); };
    if (std::strcmp(step, "rename") == 0)
        calls.rename = [=](const char*, const char*) { return fail(EXDEV); };
    return calls;
}

TEST(DxfExport, AFailedCommitKeepsTheOldFileByteForByte) {
    CGraphData list;
    list.AddLine(0, 1, 0, 0, 1, 0, 0, 1, 1);
    const CGraphData* lists[] = {&list};
    // The s suffix keeps the bytes after the embedded zero, which a plain C string would lose.
    const std::string old = "old drawing\r\n\0 kept"s;
    const struct {
        const char* step;
        int result;
    } rows[] = {{"open", -2}, {"write", -9}, {"fsync", -9}, {"rename", -9}};
    for (const auto& row : rows) {
        TempFolder folder;
        const std::string path = folder.WriteFile("plan.dxf", old);
        int told = 0;
        const DxfProgress count = [&](int) { ++told; };
        {
            ScopedAtomicFileCalls failing(Failing(row.step));
            EXPECT_EQ(ExportDxf(path.c_str(), count, 1, lists, nullptr), row.result) << row.step;
        }
        EXPECT_TRUE(ReadFile(path) == old) << row.step;
        // Only plan.dxf may remain, so a failed commit must also remove its temporary file.
        EXPECT_EQ(EntriesIn(folder.Path()), 1) << row.step;
        // Progress is told even when opening fails, so a told percentage does not mean that a file
        // was written.
        EXPECT_GT(told, 0) << row.step;
    }

    TempFolder folder;
    const std::string missing = (folder.Path() / "no such folder" / "plan.dxf").string();
    EXPECT_EQ(ExportDxf(missing.c_str(), {}, 1, lists, nullptr), -2);
    EXPECT_EQ(ExportDxf(nullptr, {}, 1, lists, nullptr), -1);
    // The path could not be opened either, which would give -2; -1 shows that the arguments are
    // checked first.
    EXPECT_EQ(ExportDxf(missing.c_str(), {}, 1, nullptr, nullptr), -1);
    std::string out;
    EXPECT_EQ(BuildDxf(nullptr, {}, 1, lists, nullptr), -1);
    EXPECT_EQ(BuildDxf(&out, {}, 1, nullptr, nullptr), -1);

    const std::string path = folder.WriteFile("plan.dxf", old);
    ASSERT_EQ(ExportDxf(path.c_str(), {}, 1, lists, nullptr), 0);
    // The successful export replaces the old content completely and writes the same bytes as the
    // build in memory.
    EXPECT_TRUE(ReadFile(path) == Build(list));
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

// ---- Lists no builder makes --------------------------------------------------------------------

TEST(DxfExport, AnyEntityListGivesAFileWithoutNanOrBrokenLines) {
    CGraphData list;
    list.AddLine(0, 1, 0, 0, 1, kNaN, 0, 1, 1);                        // left out
    list.AddLine(0, 1, 0, 0, 1, 0, -kInf, 1, 1);                       // left out
    list.AddLine(-1, -7, 99, INT_MIN, 1, 1e308, -1e308, -0.0, 1e-300); // kept, on layer "0"
    list.AddCircle(0, 1, 0, 0, 1, 0, 0, 0, kNaN);                      // left out
    list.AddArc(0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1e308);                  // left out: no degrees
    list.AddText(0, 0, 1, 0.0f, 1.0f, "height 0", 0, 0, 0, 0);         // left out: no width factor
    list.AddText(0, 0, 1, 1.0f, 1.0f, "angle", 0, 0, 0, -1e308);       // left out
    list.AddText(0, 0, 1, 1.0f, 1.0f, "nan", 0, 0, kNaN, 0);           // left out
    CGraphData::CGraphText& longText = *list.AddText(0, 0, 1, 1.0f, 1.0f, "", 0, 0, 0, 0);
    // The text is set on the entity because a C string argument would end at the zero. CR and LF
    // each become a space and the result is cut at 255 bytes: 100 + 2 + 153.
    longText.text = std::string(100, 'a') + "\r\n" + std::string(1000, 'b') + std::string(1, '\0') + "hidden";
    CGraphData::CGraphText& gbkText = *list.AddText(0, 0, 1, 1.0f, 1.0f, "", 0, 0, 0, 0);
    // The GBK character takes bytes 255 and 256. A cut at 255 would split it, so it is dropped
    // whole and 254 bytes remain.
    gbkText.text = std::string(254, 'c') + Utf8ToGbk("桩"); // the last character does not fit whole
    const double badVertex[] = {0, 0, 0, kNaN, 1, 0};
    list.AddPline(0, 1, 0, 0, 1, 2, badVertex, 0); // left out
    const double thirdNotWritten[] = {0, 0, kNaN, 1, 1, kInf};
    list.AddPline(0, -100, 0, 0, 1, 2, thirdNotWritten, 0);             // kept, width -1
    list.plines.push_back(std::make_unique<CGraphData::CGraphPline>()); // no vertices: left out
    list.plines.back()->vertices = {1, 2};                              // nor a whole one
    const double oneVertex[] = {5, 5, 0};
    list.AddPline(0, 1, 0, 0, 1, 1, oneVertex, 0); // one vertex: left out
    list.lines.push_back(nullptr);
    list.arcs.push_back(nullptr);
    const CGraphData* lists[] = {nullptr, &list, nullptr};

    std::string dxf;
    // The list is also the plan, so its NaN and infinite coordinates must stay out of the header's
    // extents too.
    ASSERT_EQ(BuildDxf(&dxf, {}, 3, lists, &list), 0);
    std::string lower = dxf;
    // The cast is needed because tolower is undefined for negative values, which GBK bytes are
    // where char is signed.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower.find("nan"), std::string::npos);
    EXPECT_EQ(lower.find("inf"), std::string::npos);
    EXPECT_EQ(dxf.find('\r'), std::string::npos);

    const std::string entities = EntitiesSection(dxf);
    // Group codes are padded to three columns, so "  0" matches only the start of an entity or the
    // section's end, not a value of 0.
    EXPECT_EQ(Count(entities, "\n  0\n"), 4 + 1) << entities; // and the section's end
    EXPECT_NE(entities.find("  8\n0\n 62\n-1\n"), std::string::npos);
    // 1e308 as the double holds it, in full: an integer, so "%.1f" gives the digits.
    char big[800];
    // Each 1e308 takes 309 digits and ".0", so the whole fits in 800 bytes. -0.0 keeps its sign,
    // and 1e-300 comes out as 0.0.
    std::snprintf(big, sizeof big, " 10\n%.1f\n 20\n-%.1f\n 30\n0.0\n 11\n-0.0\n 21\n0.0\n", 1e308, 1e308);
    EXPECT_NE(entities.find(big), std::string::npos) << entities;
    EXPECT_NE(entities.find("  1\n" + std::string(100, 'a') + "  " + std::string(153, 'b') + "\n 50\n"),
              std::string::npos);
    EXPECT_NE(entities.find("  1\n" + std::string(254, 'c') + "\n 50\n"), std::string::npos);
    // Pen -100 gives width -1.0, and the NaN and infinite third values leave no trace.
    EXPECT_NE(entities.find(" 43\n-1.0\n 10\n0.0\n 20\n0.0\n 10\n1.0\n 20\n1.0\n  0\n"), std::string::npos);
}

} // namespace
