// The document's drawing requests: what it hands the drawing generator, that the newest request
// wins, and what new and open give it. The generator runs its real worker threads; its results come
// back through a queue this thread drains. Also run under ThreadSanitizer.

#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "drawing/graph_generator.h"
#include "tests/document/document_fixture.h"
#include "tests/drawing/drawing_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace {

using namespace ondrava;
using namespace ondrava::test;
using namespace std::chrono_literals;
using Notice = std::pair<int, int>;

// A generator whose builders leave a trace: the profile draws slowly and gives up when overtaken; the
// cross sections (DM_TRANSECT, DM_CROSS_SECTION, DM_SUPERELEVATION) draw a circle at the station; the
// plan a line per element.
class Drawing {
public:
    explicit Drawing(std::chrono::milliseconds debounce, int profileSteps = 0) : generator(Builders(profileSteps)) {
        generator.SetDispatcher(queue.Dispatcher());
        generator.SetDebounce(debounce);
        generator.SetNoticeTarget([this](int w, int l) { notices.emplace_back(w, l); });
        EXPECT_TRUE(generator.StartWorker());
    }
    ~Drawing() {
        generator.Exit();
        queue.RunQueued();
    }

    bool Settle() {
        return queue.RunUntil([this] { return !generator.BuildsPending(); });
    }
    std::vector<int> Built() {
        std::lock_guard lock(mutex_);
        return built_;
    }
    std::vector<int> Cancelled() {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

    TaskQueue queue;
    CGraphGenerator generator;
    std::vector<Notice> notices;

private:
    void Record(int mode, bool cancelled) {
        std::lock_guard lock(mutex_);
        (cancelled ? cancelled_ : built_).push_back(mode);
    }
    GraphBuilders Builders(int profileSteps) {
        GraphBuilders b;
        b.profile = [this, profileSteps](GraphBuild& build) {
            for (int i = 0; i < profileSteps; ++i) {
                if (build.Cancelled()) {
                    Record(DM_PROFILE, true);
                    return 1;
                }
                build.out.AddLine(0, 1, 0, 0, 1, i, 0, i, 1);
                std::this_thread::sleep_for(1ms);
            }
            Record(DM_PROFILE, false);
            return 0;
        };
        b.crossSection = [this](GraphBuild& build, double station) {
            build.out.AddCircle(0, 1, 0, 0, 1, 0, station, 0, 1);
            Record(build.snapshot.mode, false);
            return 0;
        };
        b.plan = [this](GraphBuild& build) {
            for (int i = 0; i < build.Route()->GetRecordCount(RK_SECTIONS); ++i)
                build.out.AddLine(0, 1, 0, 0, 1, 0, 0, i, 0);
            Record(DM_PLAN, false);
            return 0;
        };
        return b;
    }

    std::mutex mutex_;
    std::vector<int> built_;
    std::vector<int> cancelled_;
};

class DrawingRequestTest : public DocumentTestBase {};

TEST_F(DrawingRequestTest, EveryPageHandsItsModeAndItsRecordFile) {
    Drawing drawing(1ms);
    COndravaPcDoc doc;
    doc.SetGraphGenerator(&drawing.generator);
    ASSERT_TRUE(doc.OnNewDocument());
    // The page table of the drawing request, its modes as numbers; pages without a drawing of their
    // own pass unchanged.
    const std::pair<int, int> table[] = {
        {DK_CONTROL_POINTS, 1},
        {DK_BREAK_CHAINS, 0},
        {DK_JD_LINE, 0},
        {DK_ELEMENT_LINE, 0},
        {DK_PROFILE, 2},
        {DK_TRANSECT, 19},
        {DK_PLATE_WIDTH, 22},
        {DK_PLATE_SLOPE, 23},
        {DK_TUNNEL_EXCAVATION, 9},
        {DK_TUNNEL_PRIMARY, 10},
        {DK_TUNNEL_LINING, 11},
        {DK_TUNNEL_POINTS, 6},
        {DK_TUNNEL_TEMPLATES_FIXED, 7},
        {DK_TUNNEL_TEMPLATES, 7},
        {DK_TUNNEL_OFFSET, 8},
        {DK_SLOPE_PARAMS, 20},
        {DK_SLOPE_TEMPLATE, 21},
        {DK_PIER_TEMPLATES, 12},
        {DK_SUBGRADE, 18},
        {DK_TUNNEL_SECTIONS, 16},
        {DK_CROSS_SECTIONS, 17},
        {DK_NET_KNOWN_POINTS, 24},
        {DK_NET_STATIONS, 24},
        {DK_NET_AZIMUTHS, 25},
        {DK_TUNNEL_MEASURED, 33},
        {DK_SECTION_MEASURED, 34},
        {DK_TRAVERSE_CLOSURE, 26},
        {DK_TRIANGLE_CLOSURE, 27},
        {DK_AZIMUTH_CLOSURE, 28},
        {DK_LEVEL_LOOP_CLOSURE, 29},
        {DK_FORWARD, 22},
        {DK_SECTION_QUERY, 35},
        {DK_PIER_LAYOUT, 5},
        {DK_CONSTRUCTS, 3},
        {DK_REC_STATIONS, DK_REC_STATIONS},
        {DK_INVERSE, DK_INVERSE},
    };
    for (const auto& [page, mode] : table) {
        doc.RequestGraphRedraw(page);
        const GraphRequest& request = drawing.generator.Request();
        EXPECT_EQ(request.mode, mode) << page;
        const void* file = &doc.m_recordFile;
        if (page == DK_CROSS_SECTIONS || page == DK_SECTION_MEASURED) file = &doc.m_sectionFile;
        if (page == DK_TUNNEL_SECTIONS || page == DK_TUNNEL_MEASURED) file = &doc.m_tunnelSectionFile;
        EXPECT_EQ(request.recordFile, file) << page;
    }
    ASSERT_TRUE(drawing.Settle());

    doc.m_dSectionStation = 1234.5;
    doc.m_dStartChainage = 77; // the route's start, not the drawing's station
    doc.m_nPlanLines = 2;
    doc.m_bShowChainageLabels = 1;
    doc.m_nSuperelevationView = 1;
    doc.m_fStationInterval = 25.0f;
    doc.m_nAspectRatio = 10;
    doc.m_nCurrentRecord = 3;
    doc.m_bTunnelClosure = 0;
    doc.RequestGraphRedraw(DK_FORWARD);
    const GraphRequest& request = drawing.generator.Request();
    EXPECT_EQ(request.station, 1234.5);
    EXPECT_EQ(request.planSwitch1, 2);
    EXPECT_EQ(request.planSwitch2, 1);
    EXPECT_EQ(request.superelevationSwitch, 1);
    EXPECT_EQ(request.planSetting3, 25.0f);
    EXPECT_EQ(request.profileExaggeration, 10);
    EXPECT_EQ(request.recordIndex, 3);
    EXPECT_EQ(request.sectionOption, 0);
    EXPECT_EQ(request.planeNetwork, &doc.m_planeNet);
    EXPECT_EQ(request.controlPoints, &doc.m_controlPointSet);
    ASSERT_TRUE(drawing.Settle());
    ASSERT_EQ(drawing.generator.DetailList().circles.size(), 1u);
    EXPECT_EQ(drawing.generator.DetailList().circles[0]->cx, 1234.5);
}

TEST_F(DrawingRequestTest, NothingIsSentWithoutARouteOrWithDrawingOff) {
    Drawing drawing(1ms);
    COndravaPcDoc doc;
    doc.SetGraphGenerator(&drawing.generator);
    ASSERT_TRUE(doc.OnNewDocument());
    doc.m_dSectionStation = 7;
    doc.RequestGraphRedraw(DK_TRANSECT);
    ASSERT_TRUE(drawing.Settle());
    ASSERT_EQ(drawing.generator.DetailList().circles.size(), 1u);
    const std::size_t notices = drawing.notices.size();

    doc.m_bDrawing = 0;
    doc.RequestGraphRedraw(DK_PROFILE);
    doc.StartGraphWorker();
    doc.m_bDrawing = 1;
    doc.m_project.currentRoute = -1;
    doc.RequestGraphRedraw(DK_PROFILE);
    doc.StartGraphWorker();
    EXPECT_FALSE(drawing.generator.BuildsPending());
    EXPECT_EQ(drawing.generator.Request().mode, DM_TRANSECT);
    EXPECT_EQ(drawing.generator.DetailList().circles.size(), 1u);
    EXPECT_EQ(drawing.notices.size(), notices);
}

TEST_F(DrawingRequestTest, OfThreeQuickRequestsOnlyTheLastIsDrawn) {
    Drawing drawing(100ms);
    COndravaPcDoc doc;
    doc.SetGraphGenerator(&drawing.generator);
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(drawing.Settle()); // the new project's plan
    drawing.generator.SetGraphState(kGraphIdle); // taken by the view
    drawing.notices.clear();
    const std::pair<int, double> requests[] = {{DK_TRANSECT, 10}, {DK_FORWARD, 20}, {DK_PLATE_SLOPE, 30}};
    for (const auto& [page, station] : requests) {
        doc.m_dSectionStation = station;
        doc.RequestGraphRedraw(page);
    }
    ASSERT_TRUE(drawing.Settle());
    EXPECT_EQ(drawing.Built(), (std::vector<int>{DM_PLAN, DM_SUPERELEVATION}));
    ASSERT_EQ(drawing.generator.DetailList().circles.size(), 1u);
    EXPECT_EQ(drawing.generator.DetailList().circles[0]->cx, 30);
    EXPECT_EQ(drawing.generator.DetailMode(), DM_SUPERELEVATION);
    EXPECT_EQ(drawing.notices, (std::vector<Notice>{{0, 1}, {0, 0}, {0, 2}, {15, 0}}));
}

TEST_F(DrawingRequestTest, ARequestDuringABuildFirstTellsTheViewTheBuildStopped) {
    Drawing drawing(1ms, 100000);
    COndravaPcDoc doc;
    doc.SetGraphGenerator(&drawing.generator);
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(drawing.Settle());
    drawing.generator.SetGraphState(kGraphIdle);
    drawing.notices.clear();
    doc.RequestGraphRedraw(DK_PROFILE);
    ASSERT_TRUE(drawing.queue.RunUntil([&] { return drawing.generator.GraphState() == kGraphBuilding; }));
    EXPECT_EQ(drawing.notices, (std::vector<Notice>{{0, 1}}));
    doc.RequestGraphRedraw(DK_TRANSECT);
    // At once, before anything of the new request has run.
    EXPECT_EQ(drawing.notices, (std::vector<Notice>{{0, 1}, {0, 0}}));
    EXPECT_EQ(drawing.generator.GraphState(), kGraphIdle);
    ASSERT_TRUE(drawing.Settle());
    EXPECT_EQ(drawing.Cancelled(), (std::vector<int>{DM_PROFILE}));
    EXPECT_EQ(drawing.Built(), (std::vector<int>{DM_PLAN, DM_TRANSECT}));
    EXPECT_EQ(drawing.generator.DetailMode(), DM_TRANSECT);
    EXPECT_TRUE(drawing.generator.DetailList().lines.empty());
    EXPECT_EQ(drawing.notices, (std::vector<Notice>{{0, 1}, {0, 0}, {0, 1}, {0, 0}, {0, 2}, {15, 0}}));
}

TEST_F(DrawingRequestTest, NewAndOpenGiveTheGeneratorTheRouteAndThePoints) {
    const std::string path = WriteProject(folder.Path() / "p.rod", "Main", 3);
    Drawing drawing(1ms);
    COndravaPcDoc doc;
    doc.SetGraphGenerator(&drawing.generator);
    ASSERT_TRUE(doc.OnOpenDocument(QString::fromStdString(path)));
    EXPECT_EQ(drawing.generator.Request().currentRoute, doc.m_project.GetCurrentRoute());
    ASSERT_EQ(drawing.generator.Request().controlPoints, &doc.m_controlPointSet);
    EXPECT_EQ(drawing.generator.Request().controlPoints->GetPointCount(), 3);
    EXPECT_TRUE(drawing.generator.BuildsPending());
    ASSERT_TRUE(drawing.Settle());
    EXPECT_EQ(drawing.generator.PlanList().lines.size(), 1u);
    doc.m_dSectionStation = 5;
    doc.RequestGraphRedraw(DK_FORWARD);
    ASSERT_TRUE(drawing.Settle());
    ASSERT_FALSE(drawing.generator.DetailList().circles.empty());

    // Taken away before the routes go; a new project empties both lists and draws its plan.
    doc.DeleteContents();
    EXPECT_EQ(drawing.generator.Request().currentRoute, nullptr);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(drawing.generator.DetailList().circles.empty());
    EXPECT_TRUE(drawing.generator.PlanList().lines.empty());
    EXPECT_EQ(drawing.generator.Request().currentRoute, doc.m_project.GetCurrentRoute());
    EXPECT_EQ(drawing.generator.Request().controlPoints->GetPointCount(), 0);
    EXPECT_EQ(drawing.generator.Request().mode, DM_PLAN);
    EXPECT_TRUE(drawing.generator.BuildsPending());
    ASSERT_TRUE(drawing.Settle());
    EXPECT_EQ(drawing.Built().back(), DM_PLAN);

    doc.StartGraphWorker();
    EXPECT_TRUE(drawing.generator.BuildsPending());
    ASSERT_TRUE(drawing.Settle());
}

// The program's plan builder on its workers, for what the document's settings make of the plan.
class PlanDrawing {
public:
    PlanDrawing() {
        generator.SetDispatcher(queue.Dispatcher());
        EXPECT_TRUE(generator.StartWorker());
    }
    ~PlanDrawing() {
        generator.Exit();
        queue.RunQueued();
    }
    bool Settle() {
        return queue.RunUntil([this] { return !generator.BuildsPending(); });
    }
    // Stake ticks: black lines 2 long on layer 0.
    int Ticks() const {
        int ticks = 0;
        for (const auto& line : generator.PlanList().lines)
            if (line->layer == 0 && line->colour == 0 &&
                std::fabs(std::hypot(line->x2 - line->x1, line->y2 - line->y1) - 2) < 1e-9)
                ++ticks;
        return ticks;
    }
    // Chainage labels: the texts drawn to the plan's scale.
    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (const auto& text : generator.PlanList().texts)
            if (text->fixedSize == 0) labels.push_back(text->text);
        return labels;
    }

    TaskQueue queue;
    CGraphGenerator generator;
};

// The plan follows the stake setting as soon as it is drawn again: the property pane starts the plan
// right after the setting changes and only then makes the page's request. A project opened or made
// is drawn with the settings the document holds then.
TEST_F(DrawingRequestTest, ThePlanFollowsTheStakeSetting) {
    PlanDrawing drawing;
    COndravaPcDoc doc;
    doc.SetGraphGenerator(&drawing.generator);
    ASSERT_TRUE(doc.OnNewDocument());
    BuildThreeCurveRoute(*doc.m_project.GetCurrentRoute());
    doc.m_fStationInterval = 100;
    for (const std::uint8_t on : {1, 0, 1}) {
        SCOPED_TRACE(on);
        doc.m_bShowChainageLabels = on;
        doc.StartGraphWorker();
        doc.RequestGraphRedraw(DK_JD_LINE);
        ASSERT_TRUE(drawing.Settle());
        // Stakes 0, 100, ..., 2000 of a route 2.0 km long, each with its label.
        EXPECT_EQ(drawing.Ticks(), on ? 21 : 0);
        const std::vector<std::string> labels = drawing.Labels();
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "K1"), on ? 1 : 0);
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "+500"), on ? 2 : 0);
        if (!on) {
            EXPECT_TRUE(labels.empty());
        }
    }

    // The last request went with a 25 m interval and the labels off; the project opened then (one
    // straight of 100 m) is drawn with them on and the document's own interval of 100 m.
    doc.m_fStationInterval = 25;
    doc.m_bShowChainageLabels = 0;
    doc.RequestGraphRedraw(DK_JD_LINE);
    doc.m_bShowChainageLabels = 1;
    const std::string path = WriteProject(folder.Path() / "p.rod");
    ASSERT_TRUE(doc.OnOpenDocument(QString::fromStdString(path)));
    ASSERT_EQ(doc.m_fStationInterval, 100.0f);
    ASSERT_TRUE(drawing.Settle());
    EXPECT_EQ(drawing.Ticks(), 1);
    EXPECT_EQ(drawing.Labels(), (std::vector<std::string>{"  K0+000.000"}));
}

TEST_F(DrawingRequestTest, ADocumentThatGoesLeavesTheGeneratorNothingOfItsOwn) {
    Drawing drawing(1ms);
    {
        COndravaPcDoc doc;
        doc.SetGraphGenerator(&drawing.generator);
        ASSERT_TRUE(doc.OnNewDocument());
        doc.RequestGraphRedraw(DK_TRANSECT);
    }
    const GraphRequest& request = drawing.generator.Request();
    EXPECT_EQ(request.currentRoute, nullptr);
    EXPECT_EQ(request.recordFile, nullptr);
    EXPECT_EQ(request.planeNetwork, nullptr);
    EXPECT_EQ(request.controlPoints, nullptr);
    ASSERT_TRUE(drawing.Settle());
}

} // namespace
