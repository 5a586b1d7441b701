#pragma once
// The road-design view: the first of the left-hand views. The user chooses the current route in the
// combo at the top, walks the route's data in the input tree (pages and the route's named objects:
// side-slope templates, bridges with their pier templates, tunnel templates, tunnels) or the result
// pages in the result tree, and edits what has no table of its own in the four property panes below
// the trees (route and project, bridge and pier template, tunnel, tunnel template; one is shown at a
// time).
//
// Choosing an item sets the document's page (m_nDataKind) and the indices that go with it, asks for
// the page's drawing and updates the other views; the view never talks to the grid or the drawing
// directly. The route's drawing goes through the document's drawing generator: a route is taken
// from the generator before it is freed.
//
// While the document is not editable (a project opened without its password) the route and item
// commands are disabled, and so is every property that would change the route or the project; the
// drawing settings stay editable.

#include "views/left/left_view.h"

#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

class CPropertyGridCtrl;
class CPropertyGridProperty;
class CRoute;
class QAction;
class QComboBox;
class QMenu;
class QTreeWidgetItem;

class CWorkView : public CLeftView {
    Q_OBJECT
public:
    static constexpr int kRouteComboId = 310;
    static constexpr int kPaneId = 315;
    // The share of the view's height that the property panes take at its bottom.
    static constexpr double kPaneShare = 0.46;
    // The context menu opens this far below the cursor.
    static constexpr int kMenuOffset = 45;

    enum class Pane { Route, Bridge, Tunnel, TunnelTemplate };

    // ---- Creation, layout, updates, toolbar and context menus (work_view.cpp) ----

    explicit CWorkView(QWidget* parent = nullptr);
    ~CWorkView() override;

    // The combo of routes, then the trees.
    void OnInitialUpdate() override;
    // Enables the start-value properties for the route's method and refreshes the start coordinates.
    void OnUpdate(CView* sender, long hint) override;

    // The context menus of the trees for `item` (selected first), null where none is shown. The
    // menu's actions run the view's commands.
    std::unique_ptr<QMenu> InputTreeMenu(QTreeWidgetItem* item);
    std::unique_ptr<QMenu> ResultTreeMenu(QTreeWidgetItem* item);

    // ---- Trees (work_view_trees.cpp) ----

    // Fills the combo's selection, the document's start values, both trees and the route pane for
    // the current route, and hands the route to the drawing generator for its plan. False without a
    // document, a current route or routes in the combo.
    bool RebuildTrees();
    // The group an item belongs to (null: the selected item of the input tree).
    int GetItemGroup(QTreeWidgetItem* item = nullptr) const;
    int GetParentGroup(QTreeWidgetItem* item = nullptr) const;
    // The children of "桥位坐标表" and "隧道中心点坐标表": one per bridge (tunnel) of the route.
    void RefreshBridgeResultItems();
    void RefreshTunnelResultItems();

    void OnShowResults() override;
    void OnSelChangedResultTree() override;
    // A side-slope template sits under "填方" or "挖方", folders without a page of their own: it
    // opens the template page.
    int InputPageOfItem(QTreeWidgetItem* item) const override;
    void OnSelChangedInputTree();
    // The route chosen in the combo (entry `index`).
    void OnRouteSelChange(int index);

    // ---- Commands on routes and the route's objects (work_view_items.cpp) ----

    void OnAddRoute();
    void OnDeleteRoute();
    // Runs the route exchange dialog; a route it imported joins the combo as the current route.
    void OnDataExchange();
    void OnAddItem();
    void OnDeleteItem();
    // Starts the label edit of the selected side-slope template.
    void OnRenameItem();
    // The label edit of `item` ended with `text`; the item's text is set here, never by the editor.
    void OnEndLabelEdit(QTreeWidgetItem* item, const QString& text);
    // Whether the label of `item` may be edited: side-slope templates of an editable document.
    bool CanEditLabel(QTreeWidgetItem* item) const;

    // ---- Property panes (work_view_properties.cpp) ----

    // Route pane: fill (write false) or write back `changed`; the write's result is 1 when the
    // document is to be marked modified.
    int UpdateRouteProperties(bool write, CPropertyGridProperty* changed = nullptr);
    void UpdateBridgeProperties(bool write);
    void UpdateTunnelProperties(bool write);
    void UpdateTunnelTemplateProperties(bool write);
    // A property of the route pane by name: a top-level group, else the first sub-item.
    CPropertyGridProperty* FindProperty(const QString& name) const;
    // A value of any pane changed.
    void OnPropertyChanged(CPropertyGridProperty* property);

    QComboBox* RouteCombo() const { return m_routeCombo; }
    CPropertyGridCtrl* RoutePane() const { return PropertyGrid(); }
    CPropertyGridCtrl* BridgePane() const { return m_bridgePane; }
    CPropertyGridCtrl* TunnelPane() const { return m_tunnelPane; }
    CPropertyGridCtrl* TunnelTemplatePane() const { return m_tunnelTemplatePane; }
    CPropertyGridCtrl* PaneWidget(Pane pane) const;
    // The pane shown now.
    Pane VisiblePane() const { return m_visiblePane; }

protected:
    // ---- Layout (work_view.cpp) ----

    void resizeEvent(QResizeEvent* event) override;

private:
    // ---- Creation (work_view.cpp) ----

    class LabelDelegate;

    void CreateChildren();
    void CreateToolBar();
    void RegisterCommands();

    COndravaPcDoc* Doc() const { return GetDocument(); }
    CRoute* CurrentRoute() const;
    bool Editable() const;
    void MarkModified();

    // ---- Trees (work_view_trees.cpp) ----

    // A new item with its data and image, appended to `parent` (when given).
    static QTreeWidgetItem* AddTreeItem(QTreeWidgetItem* parent, const QString& text, int data, bool group);
    QTreeWidgetItem* AddBridgeItem(QTreeWidgetItem* bridges, const QString& name, int index);
    QTreeWidgetItem* AddTunnelItem(QTreeWidgetItem* tunnels, const QString& name, int index,
                                   const QString& first);
    void BuildInputTree(CRoute& route);
    void BuildResultTree();
    // Replaces the children of the result item `groupText` by one item per name, the index as data.
    void RefreshResultItems(const QString& groupText, const std::vector<QString>& names);
    void SelectInputItem(QTreeWidgetItem* item);
    // The item of the bridge (group DK_BRIDGE_GROUP) or tunnel (DK_TUNNEL_GROUP) that `item` belongs
    // to, itself for the object's own item; null when none.
    static QTreeWidgetItem* ObjectItemOf(QTreeWidgetItem* item, int group);

    // ---- Commands on routes and the route's objects (work_view_items.cpp) ----

    // After an object of group `group` was deleted at `index`: the object items with a larger index
    // in every group of the same container count one down.
    void RenumberAfterDelete(QTreeWidgetItem* item, int group, int index);

    // ---- Property panes (work_view_properties.cpp) ----

    void CreateRouteProperties();
    void CreatePaneProperties();
    void ShowPane(Pane pane);
    void ApplyRoutePropertyStates();

    QComboBox* m_routeCombo = nullptr;
    CPropertyGridCtrl* m_bridgePane = nullptr;
    CPropertyGridCtrl* m_tunnelPane = nullptr;
    CPropertyGridCtrl* m_tunnelTemplatePane = nullptr;
    Pane m_visiblePane = Pane::Route;
    bool m_rebuilding = false;
};
