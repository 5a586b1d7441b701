/*
 * Checks what deleting a record does to the records that refer to it. Most cases stand in a table:
 * each builds its own project with two routes, deletes one record, then compares the return value,
 * the messages shown and the lists left behind. A deletion either goes through, taking dependent
 * records along and lowering later numbers, or is refused and leaves the lists as they were.
 * Further tests cover the current bridge, removal from a block of stored images, and bad indexes.
 * Across them, success returns the deleted index, or the number of records left for a block; a
 * refusal gives -1 and a bad index -3.
 */
#include "model/route.h"

#include "model/route_project.h"
#include "model/scramble.h"
#include "platform/text_codec.h"
#include "tests/model/record_bytes.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// A project with two routes; the test's block (if any) outlives them.
struct Scene {
    // Must stay declared before the project: members are destroyed in reverse order, and a route's
    // list may still point into the block while the project goes.
    Bytes block;
    CRouteProject project;
    CRoute* route;
    CRoute* other;

    // Both routes sit in the same project and so see the same side slope templates, which lets a
    // case delete through one route and look at the effect in the other.
    Scene() {
        route = new CRoute("main", &project);
        other = new CRoute("ramp", &project);
        project.Routes().InsertAt(-1, route);
        project.Routes().InsertAt(-1, other);
    }
};

// Starts from a zeroed record and copies at most the size of the field. A name that fills the
// field has no terminator, which is why NameAt limits its length too.
template <typename Record> Record Named(const char* name) {
    Record record{};
    std::memcpy(record.Name, name, strnlen(name, sizeof record.Name));
    return record;
}

template <typename Record> std::string NameAt(const CRoute& route, RouteKind kind, int index, int sub = -1) {
    // Zeroed first, so a record that cannot be read gives an empty name and fails the comparison
    // instead of showing stray bytes.
    Record record{};
    route.GetRecord(kind, &record, index, sub);
    return std::string(record.Name, strnlen(record.Name, sizeof record.Name));
}

// Pairs each mile with its plate number: the mile tells which point survived, the number whether
// it was lowered.
std::vector<std::pair<double, int>> ChangePoints(const CRoute& route, RouteKind kind) {
    std::vector<std::pair<double, int>> points;
    for (int i = 0; i < route.GetRecordCount(kind); ++i) {
        PLATE_CHANGE_POINT point{};
        route.GetRecord(kind, &point, i);
        points.emplace_back(point.Mile, point.nSection);
    }
    return points;
}

// Fill number first, cut number second, in list order.
std::vector<std::pair<int, int>> SlopeTemplates(const CRoute& route, int side) {
    std::vector<std::pair<int, int>> templates;
    for (int i = 0; i < route.GetRecordCount(RK_SLOPE_DATAS, side); ++i) {
        SLOPE_DATA data{};
        route.GetRecord(RK_SLOPE_DATAS, &data, i, side);
        templates.emplace_back(data.FillTemplate, data.CutTemplate);
    }
    return templates;
}

std::vector<int> ItemModels(const CRoute& route, int bridge) {
    std::vector<int> models;
    for (int i = 0; i < route.GetRecordCount(RK_BRIDGE_ITEMS, bridge); ++i) {
        BRIDGE_ITEM item{};
        route.GetRecord(RK_BRIDGE_ITEMS, &item, i, bridge);
        models.push_back(item.Model);
    }
    return models;
}

// Three numbers for each chainage change, then three for each section design. One change and one
// section therefore give six numbers, the section's starting at position 3.
std::vector<int> MileTemplates(const CRoute& route, int tunnel) {
    std::vector<int> numbers;
    for (int i = 0; i < route.GetRecordCount(RK_TUNNEL_MILES, tunnel); ++i) {
        TUNNEL_MILE mile{};
        route.GetRecord(RK_TUNNEL_MILES, &mile, i, tunnel);
        numbers.insert(numbers.end(), {mile.nWaTemplate, mile.nOneTemplate, mile.nTwoTemplate});
    }
    for (int i = 0; i < route.GetRecordCount(RK_TUNNEL_SECTIONS, tunnel); ++i) {
        TUNNEL_SECTION section{};
        route.GetRecord(RK_TUNNEL_SECTIONS, &section, i, tunnel);
        numbers.insert(numbers.end(), {section.nWaTemplate, section.nOneTemplate, section.nTwoTemplate});
    }
    return numbers;
}

void AddSlopeData(CRoute& route, int side, int fill, int cut) {
    route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{0, 0, fill, cut}, side);
}

void AddBridgeItem(CRoute& route, int bridge, int model) {
    BRIDGE_ITEM item{};
    item.Model = static_cast<std::uint16_t>(model);
    route.AddRecord(RK_BRIDGE_ITEMS, item, bridge);
}

// A bridge whose model list is handed over as a block holding one model.
void AddBridgeWithModelsInABlock(Scene& s) {
    // Bridge 0 has two items naming model 0, added in the usual way; just its model list is a
    // block.
    s.route->AddRecord(RK_BRIDGES, Named<BRIDGE>("A"));
    AddBridgeItem(*s.route, 0, 0);
    AddBridgeItem(*s.route, 0, 0);
    BRIDGE_MODEL model = Named<BRIDGE_MODEL>("M");
    // Scrambled before its bytes are taken, because the list is to find a stored image in the
    // block, not a plain record.
    ScrambleRecordImage(&model, RK_BRIDGE_MODELS, 116);
    s.block = BytesOf(model);
    // The list points into the scene's own buffer, not into a local one, since it is read long
    // after this function returns.
    ViewAsBlock(*s.route->GetContainer(RK_BRIDGE_MODELS, 0), s.block, 1);
}

void AddTunnelWithMile(CRoute& route, TUNNEL_MILE mile) {
    // The returned index serves as the sub number, so the change lands in the new tunnel even when
    // others exist.
    const int tunnel = route.AddRecord(RK_TUNNELS, Named<TUNNEL>("T"));
    route.AddRecord(RK_TUNNEL_MILES, mile, tunnel);
}

// One row of the table: `setup` builds the lists, `kind`, `index` and `sub` go to DeleteRecord,
// and `check` looks at what is left. An empty message list means that nothing may be shown, so it
// is a condition too.
struct CascadeCase {
    const char* name;
    std::function<void(Scene&)> setup;
    RouteKind kind;
    int index;
    int sub;
    int result;
    std::vector<std::string> messages; // UTF-8
    std::function<void(Scene&)> check;
};

std::vector<CascadeCase> CascadeCases() {
    return {
        {"deleting plate 1 of three takes its change points and renumbers the later ones",
         [](Scene& s) {
             for (int i = 0; i < 3; ++i)
                 s.route->AddRecord(RK_TRANSECTS, TRANSECT_PLATE{});
             // The points at 20 and 40 name plate 1 and must go, though they are not neighbours.
             // The point at 30 names plate 2, which becomes plate 1; the one at 10 keeps 0.
             const PLATE_CHANGE_POINT widening[] = {
                 {10, 0, 0, 0}, {20, 1, 0, 0}, {30, 2, 0, 0}, {40, 1, 0, 0}};
             // The second list that refers to plates: 11 goes, 21 drops from 2 to 1, and 31 stays
             // at 0.
             const PLATE_CHANGE_POINT superelevation[] = {{11, 1, 0, 0}, {21, 2, 0, 0}, {31, 0, 0, 0}};
             for (const auto& point : widening)
                 s.route->AddRecord(RK_WIDE_PLUS_POINTS, point);
             for (const auto& point : superelevation)
                 s.route->AddRecord(RK_SUPER_ELE_POINTS, point);
         },
         RK_TRANSECTS,
         1,
         -1,
         1,
         {},
         [](Scene& s) {
             EXPECT_EQ(s.route->GetRecordCount(RK_TRANSECTS), 2);
             using Points = std::vector<std::pair<double, int>>;
             EXPECT_EQ(ChangePoints(*s.route, RK_WIDE_PLUS_POINTS), (Points{{10, 0}, {30, 1}}));
             EXPECT_EQ(ChangePoints(*s.route, RK_SUPER_ELE_POINTS), (Points{{21, 1}, {31, 0}}));
         }},
        {"a template used only by a right-side record of another route is refused",
         [](Scene& s) {
             s.route->AddRecord(RK_SIDE_SLOPES, Named<SIDE_SLOPE>("t0"));
             s.route->AddRecord(RK_SIDE_SLOPES, Named<SIDE_SLOPE>("t1"));
             // This route's own records name template 1 alone, so a search that stopped at the
             // route asked would wrongly let template 0 go.
             for (int i = 0; i < 3; ++i)
                 AddSlopeData(*s.route, 1, 1, 1);
             AddSlopeData(*s.other, 2, 1, 1);
             // The single reference to template 0: the cut number of the second record on side 2
             // of the other route. Fill numbers, side 1 or first records alone would not find it.
             AddSlopeData(*s.other, 2, 1, 0);
         },
         RK_SIDE_SLOPES,
         0,
         -1,
         -1,
         {},
         [](Scene& s) {
             EXPECT_EQ(s.project.SideSlopes().count, 2);
             EXPECT_EQ(SlopeTemplates(*s.other, 2), (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));
         }},
        {"deleting a template lowers later template numbers in every route",
         [](Scene& s) {
             for (const char* name : {"t0", "t1", "t2"})
                 s.route->AddRecord(RK_SIDE_SLOPES, Named<SIDE_SLOPE>(name));
             // Gives the template to be deleted two factors of its own, so it does not go with an
             // empty sub-list.
             s.route->AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{}, 1);
             s.route->AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{}, 1);
             AddSlopeData(*s.route, 1, 2, 0);
             // With template 1 deleted, the 2 becomes 1, while -1 names no template and must not
             // be lowered to -2.
             AddSlopeData(*s.other, 2, -1, 2);
         },
         RK_SIDE_SLOPES,
         1,
         -1,
         1,
         {},
         [](Scene& s) {
             EXPECT_EQ(s.project.SideSlopes().count, 2);
             EXPECT_EQ(NameAt<SIDE_SLOPE>(*s.other, RK_SIDE_SLOPES, 1), "t2");
             EXPECT_EQ(SlopeTemplates(*s.route, 1), (std::vector<std::pair<int, int>>{{1, 0}}));
             EXPECT_EQ(SlopeTemplates(*s.other, 2), (std::vector<std::pair<int, int>>{{-1, 1}}));
         }},
        {"bridge model 0 in use is refused with the bridge's name",
         [](Scene& s) {
             // The name is stored in GBK and the expected message is UTF-8, so the text must be
             // converted on its way to the user.
             s.route->AddRecord(RK_BRIDGES, Named<BRIDGE>(Utf8ToGbk("大桥").c_str()));
             s.route->AddRecord(RK_BRIDGE_MODELS, Named<BRIDGE_MODEL>("M0"), 0);
             s.route->AddRecord(RK_BRIDGE_MODELS, Named<BRIDGE_MODEL>("M1"), 0);
             // The first item names model 1 and the second model 0, so the reference is found only
             // by going past the first item.
             AddBridgeItem(*s.route, 0, 1);
             AddBridgeItem(*s.route, 0, 0);
         },
         RK_BRIDGE_MODELS,
         0,
         0,
         -1,
         {"模板号 0 存在引用\n桥梁:<大桥>"},
         [](Scene& s) { EXPECT_EQ(s.route->GetRecordCount(RK_BRIDGE_MODELS, 0), 2); }},
        {"deleting model 0 takes its axis entries and renumbers the items",
         [](Scene& s) {
             s.route->AddRecord(RK_BRIDGES, Named<BRIDGE>("B"));
             for (const char* name : {"M0", "M1", "M2"})
                 s.route->AddRecord(RK_BRIDGE_MODELS, Named<BRIDGE_MODEL>(name), 0);
             // Needed twice: the axis entries go to a model of the current bridge, and the
             // deletion passes -1 as sub, which here stands for the current bridge.
             s.route->SetCurrentBridge(0);
             s.route->AddRecord(RK_BRIDGE_AXES, BRIDGE_AXIS{}, 0);
             s.route->AddRecord(RK_BRIDGE_AXES, BRIDGE_AXIS{}, 0);
             // No item names model 0, or the deletion would be refused. The numbers 2 and 1 become
             // 1 and 0.
             AddBridgeItem(*s.route, 0, 2);
             AddBridgeItem(*s.route, 0, 1);
         },
         RK_BRIDGE_MODELS,
         0,
         -1,
         0,
         {},
         [](Scene& s) {
             EXPECT_EQ(ItemModels(*s.route, 0), (std::vector<int>{1, 0}));
             EXPECT_EQ(NameAt<BRIDGE_MODEL>(*s.route, RK_BRIDGE_MODELS, 0, 0), "M1");
             // Model 0 is now the former M1, which never had axis entries. A count of 2 would mean
             // that the entries of M0 had stayed at their position.
             EXPECT_EQ(s.route->GetRecordCount(RK_BRIDGE_AXES, 0), 0);
         }},
        {"a bridge with two items and a model without axis entries goes whole",
         [](Scene& s) {
             s.route->AddRecord(RK_BRIDGES, Named<BRIDGE>("A"));
             s.route->AddRecord(RK_BRIDGES, Named<BRIDGE>("B"));
             s.route->AddRecord(RK_BRIDGE_MODELS, Named<BRIDGE_MODEL>("M"), 0);
             // An item naming a model blocks the deletion of that model alone, but not that of the
             // whole bridge, where both go together.
             AddBridgeItem(*s.route, 0, 0);
             AddBridgeItem(*s.route, 0, 0);
         },
         RK_BRIDGES,
         0,
         -1,
         0,
         {},
         [](Scene& s) {
             EXPECT_EQ(s.route->GetRecordCount(RK_BRIDGES), 1);
             EXPECT_EQ(NameAt<BRIDGE>(*s.route, RK_BRIDGES, 0), "B");
             // Bridge B moved up to index 0 and has no items; finding two would mean that those of
             // A were left behind.
             EXPECT_EQ(s.route->GetRecordCount(RK_BRIDGE_ITEMS, 0), 0);
         }},
        {"a bridge whose models cannot go stays whole",
         AddBridgeWithModelsInABlock,
         RK_BRIDGES,
         0,
         -1,
         -1,
         {"不能删除桩台模板"},
         [](Scene& s) {
             EXPECT_EQ(s.route->GetRecordCount(RK_BRIDGES), 1);
             // The refusal must come before anything is taken away: both items and the model are
             // still there, not a bridge stripped of half its lists.
             EXPECT_EQ(s.route->GetRecordCount(RK_BRIDGE_ITEMS, 0), 2);
             EXPECT_EQ(s.route->GetRecordCount(RK_BRIDGE_MODELS, 0), 1);
         }},
        {"a model held in a block cannot be queried",
         AddBridgeWithModelsInABlock,
         RK_BRIDGE_MODELS,
         0,
         0,
         -1,
         {"不能查询桩台模板"},
         [](Scene& s) { EXPECT_EQ(s.route->GetRecordCount(RK_BRIDGE_MODELS, 0), 1); }},
        {"bridges held in a block are refused",
         [](Scene& s) {
             // One zeroed image is enough, as the refusal depends on how the list is held. It
             // comes without a message, unlike that for models in a block.
             s.block = Bytes(sizeof(BRIDGE), 0);
             ViewAsBlock(*s.route->GetContainer(RK_BRIDGES), s.block, 1);
         },
         RK_BRIDGES,
         0,
         -1,
         -1,
         {},
         [](Scene& s) { EXPECT_EQ(s.route->GetRecordCount(RK_BRIDGES), 1); }},
        {"a tunnel goes with its four lists",
         [](Scene& s) {
             // One record in each of the four sub-lists, so that deleting the tunnel has something
             // to release in all of them.
             s.route->AddRecord(RK_TUNNELS, Named<TUNNEL>("T"));
             s.route->AddRecord(RK_TUNNEL_POINTS, Named<TUNNEL_POINT>("P"), 0);
             s.route->AddRecord(RK_TUNNEL_SECTIONS, TUNNEL_SECTION{}, 0);
             s.route->AddRecord(RK_TUNNEL_MILES, TUNNEL_MILE{}, 0);
             s.route->AddRecord(RK_TUNNEL_OFFSETS, TUNNEL_OFFSET{}, 0);
         },
         RK_TUNNELS,
         0,
         -1,
         0,
         {},
         [](Scene& s) { EXPECT_EQ(s.route->GetRecordCount(RK_TUNNELS), 0); }},
        {"a tunnel template named by a chainage change is refused silently",
         [](Scene& s) {
             s.route->AddRecord(RK_TUNNEL_MODELS, Named<TUNNEL_MODEL>("W0"));
             s.route->AddRecord(RK_TUNNEL_MODELS, Named<TUNNEL_MODEL>("W1"));
             // Of the three template numbers -1, 1 and -1, only the middle one names the template
             // to be deleted. Checking just the first would miss it.
             AddTunnelWithMile(*s.route, TUNNEL_MILE{0, 0, -1, 1, -1, 0, 0});
         },
         RK_TUNNEL_MODELS,
         1,
         -1,
         -1,
         {},
         [](Scene& s) { EXPECT_EQ(s.route->GetRecordCount(RK_TUNNEL_MODELS), 2); }},
        {"a tunnel template named by a section design of a later tunnel is refused",
         [](Scene& s) {
             s.route->AddRecord(RK_TUNNEL_MODELS, Named<TUNNEL_MODEL>("W0"));
             // The first tunnel names no template at all, so the search has to go on to the next
             // one.
             AddTunnelWithMile(*s.route, TUNNEL_MILE{0, 0, -1, -1, -1, 0, 0});
             const int second = s.route->AddRecord(RK_TUNNELS, Named<TUNNEL>("T2"));
             // The numbers are -1, -1 and 0: the reference to template 0 stands in the last of the
             // three, in a section and not in a chainage change.
             s.route->AddRecord(RK_TUNNEL_SECTIONS, TUNNEL_SECTION{0, -1, -1, 0, 0, 0, 0}, second);
         },
         RK_TUNNEL_MODELS,
         0,
         -1,
         -1,
         {},
         [](Scene& s) { EXPECT_EQ(s.route->GetRecordCount(RK_TUNNEL_MODELS), 1); }},
        {"deleting a tunnel template lowers later template numbers",
         [](Scene& s) {
             for (const char* name : {"W0", "W1", "W2"})
                 s.route->AddRecord(RK_TUNNEL_MODELS, Named<TUNNEL_MODEL>(name));
             s.route->AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{}, 1);
             // Template 1 is named nowhere, so it may go. The change's 2, 0, -1 become 1, 0, -1
             // and the section's 2, 2, 0 become 1, 1, 0, the six numbers expected below.
             AddTunnelWithMile(*s.route, TUNNEL_MILE{0, 0, 2, 0, -1, 0, 0});
             s.route->AddRecord(RK_TUNNEL_SECTIONS, TUNNEL_SECTION{0, 2, 2, 0, 0, 0, 0}, 0);
         },
         RK_TUNNEL_MODELS,
         1,
         -1,
         1,
         {},
         [](Scene& s) {
             EXPECT_EQ(MileTemplates(*s.route, 0), (std::vector<int>{1, 0, -1, 1, 1, 0}));
             EXPECT_EQ(NameAt<TUNNEL_MODEL>(*s.route, RK_TUNNEL_MODELS, 1), "W2");
         }},
    };
}

TEST(DeleteRecord, CascadesAndRefusals) {
    for (const auto& c : CascadeCases()) {
        SCOPED_TRACE(c.name);
        Scene scene;
        c.setup(scene);
        // Created after the setup and before the deletion, so the texts compared are those of the
        // deletion.
        MessageRecorder recorder;
        EXPECT_EQ(scene.route->DeleteRecord(c.kind, c.index, c.sub), c.result);
        EXPECT_EQ(recorder.Texts(), c.messages);
        // The messages are plain notices with an OK button; none asks the user to confirm.
        for (const auto& message : recorder.Messages())
            EXPECT_EQ(message.type, MB_OK);
        c.check(scene);
    }
}

TEST(DeleteRecord, KeepsTheSameBridgeCurrent) {
    const struct {
        int current, deleted;
        const char* stillCurrent; // name of the current bridge afterwards
    } cases[] = {
        {2, 0, "C"}, {1, 1, "C"}, {3, 3, "C"}, {0, 3, "A"}, {-1, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << ", deleting " << c.deleted);
        CRoute route(nullptr);
        for (const char* name : {"A", "B", "C", "D"})
            route.AddRecord(RK_BRIDGES, Named<BRIDGE>(name));
        route.SetCurrentBridge(c.current);
        ASSERT_EQ(route.DeleteRecord(RK_BRIDGES, c.deleted), c.deleted);
        if (c.stillCurrent == nullptr) {
            EXPECT_EQ(route.CurrentBridge(), -1);
        } else {
            // Compared by name, since the index may rightly change while the bridge stays the
            // same.
            EXPECT_EQ(NameAt<BRIDGE>(route, RK_BRIDGES, route.CurrentBridge()), c.stillCurrent);
        }
    }
}

TEST(DeleteRecord, RemovesTheRightRecordFromABlock) {
    CRoute route(nullptr);
    Bytes block;
    for (double mile : {100.0, 200.0, 300.0}) {
        GRADE_POINT point{mile, mile / 100, 0};
        ScrambleRecordImage(&point, RK_PROFILE_DATAS, 116);
        Bytes image = BytesOf(point);
        block.insert(block.end(), image.begin(), image.end());
    }
    CRecordArray& list = *route.GetContainer(RK_PROFILE_DATAS);
    ViewAsBlock(list, block, 3);
    // The table has a single entry, the block's address, so the count of 3 comes from the block
    // count.
    ASSERT_EQ(route.GetRecordCount(RK_PROFILE_DATAS), 3);

    // Gives the 2 records left, not the deleted index 0. The images behind the gap must move up,
    // so that 200 and 300 are read at 0 and 1.
    EXPECT_EQ(route.DeleteRecord(RK_PROFILE_DATAS, 0), 2);
    GRADE_POINT point{};
    ASSERT_EQ(route.GetGradePoint(&point, 0), 1);
    EXPECT_EQ(double(point.Mile), 200.0);
    ASSERT_EQ(route.GetGradePoint(&point, 1), 1);
    EXPECT_EQ(double(point.Mile), 300.0);
    EXPECT_EQ(route.GetGradePoint(&point, 2), 0);

    // Takes the last image, mile 300, where nothing has to move; the next call empties the list.
    EXPECT_EQ(route.DeleteRecord(RK_PROFILE_DATAS, 1), 1);
    EXPECT_EQ(route.DeleteRecord(RK_PROFILE_DATAS, 0), 0);
    EXPECT_EQ(list.items, nullptr); // the table is released; the block stays with its holder
    EXPECT_EQ(list.blockCount, 0);
    EXPECT_EQ(route.GetRecordCount(RK_PROFILE_DATAS), 0);
}

TEST(DeleteRecord, RejectsBadIndexesAndEmptySlots) {
    CRoute route(nullptr);
    route.AddRecord(RK_CONSTRUCTS, CONSTRUCT{});
    route.AddRecord(RK_BRIDGES, BRIDGE{});
    // An empty slot still counts, so index 1 is within the range and must be turned down because
    // it holds no record.
    route.GetContainer(RK_CONSTRUCTS)->SetSize(2); // slot 1 is empty
    route.GetContainer(RK_BRIDGES)->SetSize(2);
    for (RouteKind kind : {RK_CONSTRUCTS, RK_BRIDGES}) {
        // Below the range, the empty slot, the count itself and both extremes of int all give the
        // same -3.
        for (int bad : {-1, 1, 2, INT_MAX, INT_MIN})
            EXPECT_EQ(route.DeleteRecord(kind, bad), -3) << kind << " " << bad;
        // The refused calls leave the count at 2, so the empty slot is not dropped as a side
        // effect.
        EXPECT_EQ(route.GetRecordCount(kind), 2);
    }
}

} // namespace
