// The CAD import command of the grid view against the scripted CAD program and the platform's own
// link: what is asked and picked on each page, that the page's records go only once something was
// picked, that a reversed order reverses only what came in, and the ground line of a measured cross
// section with its vertical ratio and the centre ground elevation shown where the page shows it.

#include "files/section_file.h"
#include "platform/docview/main_window.h"
#include "tests/support/scripted_acad_link.h"
#include "tests/views/page_fixture.h"
#include "views/cad_import_conversions.h"

#include <QWidget>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

const char* const kNoCadProgram = "请先打开AutoCAD, 再进行操作.";
const char* const kReplace = "是否覆盖原来的数据?";
const char* const kOrder = "数据顺序是否正确?";
const char* const kJdPrompt = "请打开CAD软件， 按顺序选择各路段<直线、多段线>";
const char* const kElementPrompt =
    "请打开CAD软件， 按顺序选择各线元<直线、圆弧、多段线>，缓和曲线用多段线表示";
const char* const kTunnelPrompt =
    "请打开CAD软件， 从拱顶开始顺序选择各拱元<直线、圆弧、多段线>。\n建议使用多段线。";
const char* const kGroundPrompt = "请打开CAD软件， 选择横断面地面线<直线、多段线>";



// Gives the file a path (an empty file written there), keeping the sections it holds.
void Bind(CPointFile& file, const std::filesystem::path& path) {
    ASSERT_GT(file.Save(path.c_str(), -1), 0);
    ASSERT_EQ(file.CloseFile(), 1);
}

template <typename Record> void AppendBytes(std::string& out, const Record& record) {
    out.append(reinterpret_cast<const char*>(&record), sizeof record);
}

class CadImportTest : public PageTest {
protected:
    CadImportTest() {
        window.show();
        SetMainWindow(&window);
    }
    ~CadImportTest() override { SetMainWindow(nullptr); }

    void Import() { ASSERT_TRUE(view.OnCmdMsg(kIdCadImport)); }

    // The JD page of a route of intersection points QD, JD1, ZD.
    void ShowJdPage() {
        AddJdLine(*route);
        route->alignmentMethod = 0;
        Show(DK_JD_LINE);
    }
    // The excavation template's items of `side` (left: a left arc and a left line; right: a right arc).
    void ShowTunnelPage(int side) {
        AddTunnel(*route);
        doc.m_nCurrentRecord = 0;
        doc.m_nSide = side;
        Show(DK_TUNNEL_EXCAVATION);
    }
    // A cross section at 50 with points L (-2, 101.5) and R (2, 101.75) on the element route, which
    // runs north from (1000, 500), with its grade line.
    void ShowSectionPage() {
        AddElementLine(*route);
        AddGradePoints(*route);
        MEASURED_SECTION section;
        section.chainage = 50.0;
        SetName(section.chainageText, "K0+050.000");
        for (const auto& [name, offset, z] : {std::tuple{"L", -2.0, 101.5}, std::tuple{"R", 2.0, 101.75}}) {
            MEASURED_POINT point{};
            SetName(point.name, name);
            point.offset = offset;
            point.Z = z;
            section.points.push_back(point);
        }
        doc.m_sectionFile.AddSection(section);
        Bind(doc.m_sectionFile, folder.Path() / "field.sd");
        doc.m_nCurrentRecord = 0;
        Show(DK_SECTION_MEASURED);
    }

    // Every record the import could touch, as bytes.
    std::string Records() {
        std::string bytes;
        for (RouteKind kind : {RK_JDS, RK_SECTIONS}) {
            const int sub = -1;
            for (int i = 0; i < route->GetRecordCount(kind, sub); ++i) {
                std::vector<char> image(RouteRecordSize(kind));
                route->GetPlainRecord(kind, image.data(), image.size(), i, sub);
                bytes.append(image.data(), image.size());
            }
        }
        for (int i = 0; i < route->GetRecordCount(RK_MODEL_ITEMS, 0); ++i) {
            MODEL_ITEM item{};
            route->GetRecord(RK_MODEL_ITEMS, &item, i, 0);
            AppendBytes(bytes, item);
        }
        if (const MEASURED_SECTION* section = doc.m_sectionFile.GetSection(0))
            for (const MEASURED_POINT& point : section->points)
                AppendBytes(bytes, point);
        return bytes;
    }
    std::vector<std::string> JdNames() {
        std::vector<std::string> names;
        for (int i = 0; i < route->GetRecordCount(RK_JDS); ++i) {
            JD_POINT jd{};
            route->GetRecord(RK_JDS, &jd, i);
            names.emplace_back(jd.Name);
        }
        return names;
    }
    // X and Y of the imported point of that name.
    std::pair<double, double> JdPlace(const std::string& name) {
        for (int i = 0; i < route->GetRecordCount(RK_JDS); ++i) {
            JD_POINT jd{};
            route->GetRecord(RK_JDS, &jd, i);
            const double n = jd.N, e = jd.E; // copied out of the packed record
            if (name == jd.Name) return {n, e};
        }
        return {NAN, NAN};
    }
    std::vector<std::vector<double>> Items() {
        std::vector<std::vector<double>> items;
        for (int i = 0; i < route->GetRecordCount(RK_MODEL_ITEMS, 0); ++i) {
            MODEL_ITEM item{};
            route->GetRecord(RK_MODEL_ITEMS, &item, i, 0);
            items.push_back({item.dx, item.dy, item.radius});
        }
        return items;
    }

    // The command run with every question answered Yes: the messages it showed, and no record, flag
    // or window changed.
    void ExpectNothingChanged(const std::vector<std::string>& shown) {
        const std::string before = Records();
        ASSERT_FALSE(before.empty());
        doc.SetModifiedFlag(false);
        for (int i = 0; i < 3; ++i)
            messages.Answer(IDYES);
        Import();
        EXPECT_EQ(messages.Texts(), shown);
        EXPECT_EQ(Records(), before);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(doc.m_sectionFile.ModifiedFlags(), 0);
        EXPECT_TRUE(window.isVisible());
    }

    CadScript script;
    QWidget window;
};

// ---- The platform's link: no CAD program runs ----

// Every page's command ends at the link's message, after the questions asked before it, and the page
// keeps what it held even where the user chose to replace it.
TEST_F(CadImportTest, OnTheJdPageTheProgramsLinkChangesNothing) {
    ShowJdPage();
    ExpectNothingChanged({kReplace, kJdPrompt, kNoCadProgram});
}

TEST_F(CadImportTest, OnTheElementPageTheProgramsLinkChangesNothing) {
    AddElementLine(*route);
    Show(DK_ELEMENT_LINE);
    ExpectNothingChanged({kReplace, kElementPrompt, kNoCadProgram});
}

TEST_F(CadImportTest, OnATunnelTemplateTheProgramsLinkChangesNothing) {
    ShowTunnelPage(1);
    ExpectNothingChanged({kReplace, kTunnelPrompt, kNoCadProgram});
}

TEST_F(CadImportTest, OnAMeasuredSectionTheProgramsLinkChangesNothing) {
    ShowSectionPage();
    ExpectNothingChanged({kGroundPrompt, kNoCadProgram});
}

// ---- Replacing waits for something picked ----

TEST_F(CadImportTest, ReplacingWaitsForSomethingPicked) {
    ScopedAcadLink link(script);
    ShowJdPage();
    const struct {
        const char* name;
        int connect;
        std::vector<AcadEntity> picked;
        int selections;
    } cases[] = {
        {"the CAD program refuses", 0, {}, 0},
        {"nothing picked", 1, {}, 1},
        {"nothing the import reads",
         1,
         {CadPolyline({1, 2}),
          [] {
              AcadEntity circle;
              circle.type = 8;
              return circle;
          }()},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script = CadScript{};
        script.connectResult = c.connect;
        script.selections = {c.picked};
        const std::string before = Records();
        messages.Answer(IDYES);
        messages.Answer(IDOK);
        Import();
        EXPECT_EQ(Records(), before);
        EXPECT_EQ(script.connects, 1);
        EXPECT_EQ(static_cast<int>(script.filters.size()), c.selections);
        EXPECT_EQ(script.disconnects, 1);
        EXPECT_TRUE(window.isVisible());
    }
}

// Entities of huge but finite values give segments but no record: Yes to replacing leaves the page.
TEST_F(CadImportTest, ReplacingWaitsForARecordMade) {
    ScopedAcadLink link(script);
    const struct {
        const char* name;
        std::function<void()> show;
    } pages[] = {
        {"line elements",
         [&] {
             AddElementLine(*route);
             Show(DK_ELEMENT_LINE);
         }},
        {"a tunnel template side", [&] { ShowTunnelPage(1); }},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        page.show();
        script = CadScript{};
        script.selections = {{CadLine(-1e308, 0, 1e308, 0)}};
        const std::string before = Records();
        doc.SetModifiedFlag(false);
        messages.Answer(IDYES);
        messages.Answer(IDOK);
        Import();
        EXPECT_EQ(script.filters.size(), 1u);
        EXPECT_EQ(Records(), before);
        EXPECT_FALSE(doc.IsModified());
    }
}

// ---- Intersection points ----

TEST_F(CadImportTest, NoToTheOrderReversesOnlyTheImportedPoints) {
    ScopedAcadLink link(script);
    ShowJdPage();
    const struct {
        const char* name;
        int replace;
        int order;
        std::vector<std::string> names;
    } cases[] = {
        {"kept, order right", IDNO, IDYES, {"QD", "JD1", "ZD", "0", "1", "2"}},
        {"kept, order wrong", IDNO, IDNO, {"QD", "JD1", "ZD", "2", "1", "0"}},
        {"replaced, order wrong", IDYES, IDNO, {"2", "1", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = route->GetRecordCount(RK_JDS) - 1; i >= 0; --i)
            route->DeleteRecord(RK_JDS, i);
        AddJdLine(*route);
        Show(DK_JD_LINE);
        script = CadScript{};
        // Two lines end to end: (0, 0) east to (10, 0), then north to (10, 5).
        script.selections = {{CadLine(0, 0, 10, 0), CadLine(10, 0, 10, 5)}};
        const std::size_t earlier = messages.Texts().size();
        messages.Answer(c.replace);
        messages.Answer(IDOK);
        messages.Answer(c.order);
        Import();
        const std::vector<std::string> texts = messages.Texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(earlier), texts.end()),
                  (std::vector<std::string>{kReplace, kJdPrompt, kOrder}));
        EXPECT_EQ(JdNames(), c.names);
        EXPECT_EQ(script.filters, std::vector<std::string>{"Line,LWPolyLine"});
        EXPECT_EQ(script.connectModes, std::vector<int>{0});
        EXPECT_EQ(script.disconnects, 1);
        EXPECT_TRUE(script.windowHiddenWhilePicking);
        EXPECT_TRUE(window.isVisible());
        // The points' places go with them: "0" is CAD (0, 0), "2" is CAD (10, 5), X north.
        EXPECT_EQ(JdPlace("0"), std::pair(0.0, 0.0));
        EXPECT_EQ(JdPlace("2"), std::pair(5.0, 10.0));
        // The page shows the points, its blank row after them.
        EXPECT_EQ(Grid().GetRowCount(), static_cast<int>(c.names.size()) + 2);
        EXPECT_TRUE(doc.IsModified());
    }
}

// ---- Line elements ----

TEST_F(CadImportTest, ElementsAreChainedAndNoOrderQuestionFollows) {
    ScopedAcadLink link(script);
    AddElementLine(*route);
    Show(DK_ELEMENT_LINE);
    // North from (0, 0), then east.
    script.selections = {{CadLine(0, 0, 0, 10), CadLine(0, 10, 10, 10)}};
    messages.Answer(IDYES);
    Import();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kReplace, kElementPrompt}));
    EXPECT_EQ(script.filters, std::vector<std::string>{"Line,Arc,LWPolyLine"});
    ASSERT_EQ(route->GetRecordCount(RK_SECTIONS), 2);
    ROAD_ELEMENT second{};
    route->GetElement(&second, 1);
    EXPECT_NEAR(second.N, 10.0, 1e-9);
    EXPECT_NEAR(second.E, 0.0, 1e-9);
    EXPECT_NEAR(second.Azimuth, 90.0, 1e-9);
    EXPECT_NEAR(second.Mile, 10.0, 1e-9);
    EXPECT_EQ(Grid().GetRowCount(), 4);
}

// ---- Tunnel template items ----

TEST_F(CadImportTest, NoToTheOrderReversesOnlyTheImportedItemsOfTheSide) {
    ScopedAcadLink link(script);
    ShowTunnelPage(1);
    // From the crown: (0, 0) right to (1, 0), then up to (1, 3), drawn on the left side.
    script.selections = {{CadPolyline({0, 0, 1, 0, 1, 3})}};
    messages.Answer(IDNO);
    messages.Answer(IDOK);
    messages.Answer(IDNO);
    Import();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kReplace, kTunnelPrompt, kOrder}));
    EXPECT_EQ(script.filters, std::vector<std::string>{"Line,Arc,LWPolyLine"});
    // The two left items kept in their order, the imported ones walked back after them, the right
    // item as it was.
    EXPECT_EQ(Items(),
              (std::vector<std::vector<double>>{
                  {1e9, 1e9, -5}, {1.5, 2.25, -1e9}, {-3, -0.0, -1e9}, {-0.0, -1, -1e9}, {1e9, 1e9, 5}}));
}

TEST_F(CadImportTest, ReplacingATemplateSideKeepsTheOtherSide) {
    ScopedAcadLink link(script);
    ShowTunnelPage(2);
    script.selections = {{CadPolyline({0, 0, 1, 0, 1, 3})}};
    messages.Answer(IDYES);
    messages.Answer(IDOK);
    messages.Answer(IDYES);
    Import();
    EXPECT_EQ(Items(), (std::vector<std::vector<double>>{
                           {1e9, 1e9, -5}, {1.5, 2.25, -1e9}, {0, 1, 1e9}, {3, 0, 1e9}}));
}

// ---- The ground line of a measured cross section ----

TEST_F(CadImportTest, GroundPointsRiseFromTheBaseByTheRatioAndTheCentreShowsInColumn5) {
    ScopedAcadLink link(script);
    ShowSectionPage();
    EXPECT_EQ(Grid().GetItemText(1, 5).trimmed(), "0.000");
    // Base (0, 50) at 100, ratio 2: the vertex at y 60 lies 5 m above the base; the repeated one goes.
    script.strings = {"2", "100"};
    script.points = {{true, {0, 50, 0}}};
    script.selections = {{CadPolyline({3, 60, 0, 50, -3, 44, 3, 60})}};
    messages.Answer(IDOK);
    messages.Answer(IDYES);
    Import();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kGroundPrompt, "是否删除断面原有的数据?"}));
    // The design elevation at 50 on the grade from 100 at 0 to 110 at 500 is the default offered.
    EXPECT_EQ(script.prompts,
              (std::vector<std::string>{"请输入断面图的纵横比<1.0>:", "请点取道路中线点作为基准点:",
                                        "请输入基准点高程<101.000>:"}));
    EXPECT_EQ(script.filters, std::vector<std::string>{"Line,LWPolyLine"});
    EXPECT_TRUE(script.windowHiddenWhilePicking);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(script.disconnects, 1);

    const MEASURED_SECTION& section = *doc.m_sectionFile.GetSection(0);
    ASSERT_EQ(section.points.size(), 3u);
    const struct {
        const char* name;
        double offset, z, y;
    } want[] = {{"A1", -3, 97, 497}, {"A2", 0, 100, 500}, {"A3", 3, 105, 503}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(section.points[i].name, want[i].name);
        EXPECT_NEAR(section.points[i].offset, want[i].offset, 1e-9);
        EXPECT_NEAR(section.points[i].Z, want[i].z, 1e-9);
        // On the straight north from (1000, 500), 50 along.
        EXPECT_NEAR(section.points[i].X, 1050, 1e-6);
        EXPECT_NEAR(section.points[i].Y, want[i].y, 1e-6);
    }
    EXPECT_NE(doc.m_sectionFile.ModifiedFlags() & 1, 0);
    // The centre ground elevation in the information row's column 5, column 7 left empty; each
    // point's height above it in column 6.
    EXPECT_EQ(Grid().GetItemText(1, 5).trimmed(), "100.000");
    EXPECT_EQ(Grid().GetItemText(1, 7), "");
    ASSERT_EQ(Grid().GetRowCount(), 5);
    EXPECT_EQ(Grid().GetItemText(2, 0), "A1");
    EXPECT_EQ(Grid().GetItemText(2, 6).trimmed(), "-3.000");
    EXPECT_EQ(Grid().GetItemText(4, 6).trimmed(), "5.000");
}

TEST_F(CadImportTest, GroundPointsKeptBesideTheOldOnesAreNamedOnFromTheRows) {
    ScopedAcadLink link(script);
    ShowSectionPage();
    script.strings = {"", ""};
    script.points = {{true, {0, 50, 0}}};
    script.selections = {{CadLine(-1, 50, 1, 51)}};
    messages.Answer(IDOK);
    messages.Answer(IDNO);
    Import();
    // Ratio 1, the offered base elevation 101: the new points (-1, 101) and (1, 102).
    std::vector<std::pair<std::string, double>> points;
    for (const MEASURED_POINT& p : doc.m_sectionFile.GetSection(0)->points)
        points.emplace_back(p.name, p.Z);
    EXPECT_EQ(points, (std::vector<std::pair<std::string, double>>{
                          {"L", 101.5}, {"A3", 101}, {"A4", 102}, {"R", 101.75}}));
}

TEST_F(CadImportTest, WithoutABasePointTheSectionStays) {
    ScopedAcadLink link(script);
    ShowSectionPage();
    const std::string before = Records();
    script.points = {{false, {}}};
    script.selections = {{CadLine(-1, 50, 1, 51)}};
    messages.Answer(IDOK);
    Import();
    EXPECT_EQ(Records(), before);
    EXPECT_TRUE(script.filters.empty());
    EXPECT_EQ(script.disconnects, 1);
    EXPECT_TRUE(window.isVisible());
}

} // namespace
