// The levelling view on a real X display, as a new user tries it: the tab "水准记录" clicked, a ".lev"
// of two sections opened with the toolbar and its second section chosen. Screenshot level_view.png.

#include "adjust/level_network.h"
#include "platform/ui/property_grid.h"
#include "tests/app/display_fixture.h"
#include "views/left/level_view.h"

#include <QAction>
#include <QToolBar>

#include <cstring>

namespace {

using namespace ondrava::test;

// Known point BM1 at 50 m; BM1 -> P1 and P1 -> BM1, one station each of 20 m sights.
std::string WriteLevelJob(const std::string& path) {
    CLevelNetwork net;
    COORDINATE known{};
    std::strcpy(known.Name, "BM1");
    known.Z = 50.0;
    net.AddRecord(known, -1);
    net.Settings() = LevelNetworkSettings{1, 0, 0, 12.0};
    const char* ends[2][2] = {{"BM1", "P1"}, {"P1", "BM1"}};
    const std::int32_t blacks[2] = {123450, -123470};
    for (int i = 0; i < 2; ++i) {
        LevelSectionEntry entry;
        std::strcpy(entry.section.StartName, ends[i][0]);
        std::strcpy(entry.section.EndName, ends[i][1]);
        entry.section.Date = 20240310 + i;
        const std::int32_t back = 150000, fore = back - blacks[i];
        LEVEL_STATION station{{back + 10000, back, back - 10000, back + 468700, fore + 10000, fore,
                               fore - 10000, fore + 478700}};
        ScrambleLevelNetRecord(&station, 0, net.Version());
        entry.stations.push_back(station);
        net.Sections().push_back(std::move(entry));
    }
    net.CPointFile::Save(path.c_str(), 116);
    net.CloseFile();
    net.SetModifiedFlags(4);
    EXPECT_GT(net.Save(), 0);
    return path;
}

class LevelViewDisplayTest : public DisplayTestBase {};

TEST_F(LevelViewDisplayTest, OpenAJobAndChooseASection) {
    COndravaPcApp app;
    ASSERT_TRUE(StartRoadDesign(app));
    const std::string path = WriteLevelJob((folder.Path() / "job.lev").string());

    // The tab "水准记录" is the second of the strip.
    QTest::mouseClick(work, Qt::LeftButton, Qt::NoModifier, QPoint(10, 38 + 80 + 30));
    QApplication::processEvents();
    auto* level = qobject_cast<CLevelView*>(frame->VisibleLeftView());
    ASSERT_NE(level, nullptr);

    fileAnswers.push_back(QString::fromStdString(path));
    QWidget* open = level->ToolBar()->widgetForAction(level->ToolBarAction(ondrava::kIdOpenFieldRecords));
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(level->FilePath(), path);

    QTreeWidget* tree = level->InputTree();
    QTreeWidgetItem* second = tree->topLevelItem(1)->child(1);
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(second).center());
    QApplication::processEvents();
    EXPECT_EQ(doc->m_nDataKind, DK_LEVEL_BOOK);
    EXPECT_EQ(doc->m_levelNet.CurrentSection(), 1);
    EXPECT_EQ(level->FindProperty(QStringLiteral("观测日期"))->GetValue(), QStringLiteral("2024-03-11"));
    Save(frame, "level_view.png");
}

} // namespace
