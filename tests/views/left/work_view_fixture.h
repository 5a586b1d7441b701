#pragma once
// What the road-design view tests share: a new document with its one route "Road01" shown in a
// road-design view, records added by name, and tree items found by their path of texts.
//
// Record fields are packed: the checks take `+record.Field`, a copy, never a reference to them.

#include "document/ondrava_pc_doc.h"
#include "views/left/work_view.h"
#include "model/route.h"
#include "platform/ui/property_grid.h"
#include "platform/ui/text_utilities_qt.h"
#include "tests/document/document_fixture.h"

#include <QComboBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

namespace ondrava::test {

// A record name field from UTF-8 text, cut on a whole character to leave the field's last byte zero.
template <std::size_t N> void SetName(char (&field)[N], const char* utf8) {
    std::memset(field, 0, N);
    CStringToAnsi(QString::fromUtf8(utf8), field, static_cast<int>(N - 1));
}

inline std::string NameOf(const char* field, std::size_t size) {
    return AnsiFieldToQString(field, size).toStdString();
}

// The frame as far as the road-design view uses it: whether the drawing row is shown.
class DrawingRowRecorder : public CLeftViewHost {
public:
    CLeftView* FindLeftView(int) const override { return nullptr; }
    void ShowAllLeftRows() override {}
    void HideLeftRow(int) override {}
    void RecalcLeftLayout() override {}
    void RestoreRightRows() override {}
    void ShowGraphicsWindow(int row, bool show) override {
        if (row == 1) drawingShown = show;
    }
    bool drawingShown = true;
};

struct TreeRow {
    int depth;
    std::string text;
    int data;
    bool operator==(const TreeRow&) const = default;
};

inline void PrintTo(const TreeRow& row, std::ostream* out) {
    *out << "(" << row.depth << ", " << row.text << ", " << row.data << ")";
}

class WorkViewTest : public DocumentTestBase {
protected:
    WorkViewTest() {
        EXPECT_TRUE(doc.OnNewDocument());
        view.SetDocument(&doc);
        view.resize(300, 800);
        view.OnInitialUpdate();
        doc.SetModifiedFlag(false);
    }

    CRoute& Route() { return *doc.m_project.GetCurrentRoute(); }

    int AddSlope(const char* name, int type) {
        SIDE_SLOPE slope{};
        SetName(slope.Name, name);
        slope.Type = type;
        return Route().AddRecord(RK_SIDE_SLOPES, slope);
    }
    // A bridge or a tunnel: a name, a start and a length.
    template <class Record> int AddStretch(RouteKind kind, const char* name, double mile, double length) {
        Record record{};
        SetName(record.Name, name);
        record.Mile = mile;
        record.Length = length;
        return Route().AddRecord(kind, record);
    }
    int AddBridge(const char* name, double mile = 0, double length = 0) {
        return AddStretch<BRIDGE>(RK_BRIDGES, name, mile, length);
    }
    int AddPierTemplate(int bridge, const char* name) {
        BRIDGE_MODEL model{};
        SetName(model.Name, name);
        return Route().AddRecord(RK_BRIDGE_MODELS, model, bridge);
    }
    int AddTunnelTemplate(const char* name, int type) {
        TUNNEL_MODEL model{};
        SetName(model.Name, name);
        model.Type = type;
        return Route().AddRecord(RK_TUNNEL_MODELS, model);
    }
    int AddTunnel(const char* name, double mile = 0, double length = 0) {
        return AddStretch<TUNNEL>(RK_TUNNELS, name, mile, length);
    }
    // The JD route (0, 0), (1000, 0) R 500, (1000, 1000), spirals of `spiral` on both sides.
    void MakeJdRoute(double spiral = 0) {
        const double points[3][2] = {{0, 0}, {1000, 0}, {1000, 1000}};
        for (int i = 0; i < 3; ++i) {
            JD_POINT jd{};
            jd.N = points[i][0];
            jd.E = points[i][1];
            if (i == 1) {
                jd.Radius = 500;
                jd.SpiralInLength = jd.SpiralOutLength = spiral;
            }
            Route().AddRecord(RK_JDS, jd);
        }
        EXPECT_EQ(Route().JdToElements(doc.m_project.tolerance, 0, -1), 1);
    }
    // An element route: one straight of 100 m from (5000, 3000) at chainage `start`.
    void MakeElementRoute(double start) {
        Route().alignmentMethod = 1;
        ROAD_ELEMENT element{};
        std::strcpy(element.Name, "QD");
        element.N = 5000;
        element.E = 3000;
        element.Mile = start;
        element.Length = 100;
        element.Azimuth = 45;
        Route().AddRecord(RK_SECTIONS, element);
        Route().RecomputeElementStarts(0.001, 0);
    }

    void Rebuild() {
        view.RebuildTrees();
        doc.SetModifiedFlag(false);
    }

    // The item at a path of texts from the root of a tree (the root's own text left out).
    QTreeWidgetItem* Item(const std::vector<const char*>& path, QTreeWidget* tree = nullptr) {
        if (tree == nullptr) tree = view.InputTree();
        QTreeWidgetItem* item = tree->topLevelItem(0);
        for (const char* text : path) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; item != nullptr && i < item->childCount() && next == nullptr; ++i)
                if (item->child(i)->text(0) == QString::fromUtf8(text)) next = item->child(i);
            item = next;
        }
        EXPECT_NE(item, nullptr);
        return item;
    }
    void Select(const std::vector<const char*>& path) { view.InputTree()->setCurrentItem(Item(path)); }
    void SelectResult(const std::vector<const char*>& path) {
        view.ResultTree()->setCurrentItem(Item(path, view.ResultTree()));
    }

    static std::vector<TreeRow> Dump(QTreeWidget* tree) {
        std::vector<TreeRow> rows;
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            rows.push_back({depth, item->text(0).toStdString(), CLeftView::ItemData(item)});
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), 0);
        return rows;
    }

    CPropertyGridProperty* Prop(const char* name) { return view.FindProperty(QString::fromUtf8(name)); }
    // The shown text without the blanks of its number format.
    std::string Value(const char* name) { return Prop(name)->GetValue().trimmed().toStdString(); }
    // The user types `text` into a property of any pane.
    bool Type(CPropertyGridProperty* property, const char* text) {
        return property->GetGrid()->CommitValue(property, QString::fromUtf8(text));
    }

    COndravaPcDoc doc;
    CWorkView view;
};

} // namespace ondrava::test
