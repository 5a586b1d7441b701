#pragma once
// The left-hand views: the base of the four views of the main window's left column (road design,
// levelling record, control adjustment, data records). Each draws the same vertical tab strip at its
// left edge and holds an input tree, a result tree, a small toolbar and a property grid. A click on a
// tab switches the left column to the view of that tab; choosing a tree item sets the document's page
// (m_nDataKind) and refreshes the grid and the drawing.
//
// The view reaches the main frame only through CLeftViewHost, which the frame implements and hands
// to each left view it creates (SetHost). Left views are found by their tab index, never by row.

#include "document/command_ids.h"
#include "platform/docview/view.h"

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QWidget>

#include <span>

class CLeftView;
class COndravaPcDoc;
class CPropertyGridCtrl;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QTreeWidget;
class QTreeWidgetItem;

// What the left views need of the main frame: the left column, one row per tab, and the right column
// with the grid (row 0) above the drawing (row 1).
class CLeftViewHost {
public:
    virtual ~CLeftViewHost() = default;

    // The left view that stands for `tab`; null when there is none.
    virtual CLeftView* FindLeftView(int tab) const = 0;
    // Shows every row of the left column again (the left splitter's ShowAllRows).
    virtual void ShowAllLeftRows() = 0;
    // Hides the row of the left column that holds the view of `tab`.
    virtual void HideLeftRow(int tab) = 0;
    // Lays the left column out anew after rows were shown or hidden.
    virtual void RecalcLeftLayout() = 0;
    // When a row of the right column is hidden: sets both show flags of the frame and shows every
    // row there again; otherwise nothing.
    virtual void RestoreRightRows() = 0;
    // Shows or hides row `row` of the right column (the frame's ShowGraphicsWindow).
    virtual void ShowGraphicsWindow(int row, bool show) = 0;
};

// The toolbar at the top of a left view; the derived views fill it.
class CLeftViewToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CLeftViewToolBar(QWidget* parent = nullptr);
};

class CLeftView : public QWidget, public CView {
    Q_OBJECT
public:
    // Control ids of the children (kept as their object names).
    static constexpr int kInputTreeId = 337;
    static constexpr int kResultTreeId = 338;
    static constexpr int kToolBarId = 4;
    static constexpr int kPropertyGridId = 312;
    static constexpr int kTabCount = 4;
    // Tree images: 4 and 5 are the closed and the open folder; 0 and 1 a page and a chosen page.
    static constexpr int kImagePage = 0;
    static constexpr int kImagePageSelected = 1;
    static constexpr int kImageFolder = 4;
    static constexpr int kImageFolderOpen = 5;
    // Data of a tree item (the page code, or an object's index) is kept in this role of column 0.
    static constexpr int kItemDataRole = Qt::UserRole;
    static constexpr int kItemImageRole = Qt::UserRole + 1;

    // A view for `tab` (0 road design, 1 levelling record, 2 control adjustment, 3 data records).
    explicit CLeftView(int tab = 0, QWidget* parent = nullptr);
    ~CLeftView() override;

    // The frame this view works in (null: none, and the tab switch does nothing).
    void SetHost(CLeftViewHost* host) { host_ = host; }
    CLeftViewHost* Host() const { return host_; }
    COndravaPcDoc* GetDocument() const;
    // Joins the document (AddView) and connects its request for the road-design tab, which the first
    // left view of a tab other than 0 carries out (the road-design view cannot switch to itself).
    void SetDocument(COndravaPcDoc* document);

    // ---- Tab strip ----

    // The tab whose label is at (x, y) of the view: 3 <= x <= 21 and 38 + 80 i < y < 114 + 80 i;
    // -1 for none.
    static int TabAt(int x, int y);
    // Switches the left column to `tab`; nothing for a tab outside 0 .. 3 or this view's own.
    void SelectTab(int tab);
    int TabIndex() const { return m_nTabIndex; }
    int SelectedTab() const { return m_nSelectedTab; }
    const QStringList& TabLabels() const { return m_tabLabels; }

    // ---- Trees ----

    // Shows the input tree, selects the page of its selected item and requests that page's drawing.
    virtual void OnShowDataInput();
    // The page an input-tree item opens when the input tree is shown again: a page item's own code,
    // an object item's (data >= 0) its parent's. Views whose objects sit under a folder that is not
    // itself a page override it.
    virtual int InputPageOfItem(QTreeWidgetItem* item) const;
    // Shows the result tree and selects the page of its selected item.
    virtual void OnShowResults();
    // The result tree's selection changed (also called directly).
    virtual void OnSelChangedResultTree();
    bool IsResultTreeShown() const { return m_bResultTree != 0; }

    // The item with `text` (exact) searched from after `from`: its next sibling, or its first child
    // when it has no next sibling; the first top-level item when `from` is null. A candidate with
    // children that does not match continues the search after itself, so a search from the top
    // compares the second level and descends further only below its last item. Null: not found.
    static QTreeWidgetItem* FindTreeItem(QTreeWidget* tree, QTreeWidgetItem* from, const QString& text);
    // The data of a tree item (0 for null).
    static int ItemData(const QTreeWidgetItem* item);
    static void SetItemData(QTreeWidgetItem* item, int data);
    // The icon of an image of the tree image list; `selectedImage` is shown while the item is selected.
    static QIcon TreeImage(int image, int selectedImage);
    // Gives the item the icon of the images and remembers the image number (ItemImage).
    static void SetItemImage(QTreeWidgetItem* item, int image, int selectedImage);
    // The image number last given to the item (-1: none).
    static int ItemImage(const QTreeWidgetItem* item);

    // ---- Toolbar ----

    // Brings the toolbar's buttons up to date with the commands' states (enabled, checked).
    void UpdateToolBarStates();
    // The button of a command; null when the toolbar has none.
    QAction* ToolBarAction(int id) const;

    QTreeWidget* InputTree() const { return m_inputTree; }
    QTreeWidget* ResultTree() const { return m_resultTree; }
    CLeftViewToolBar* ToolBar() const { return m_toolBar; }
    CPropertyGridCtrl* PropertyGrid() const { return m_propertyGrid; }

    // Connects the document's request for the road-design tab (also done by SetDocument).
    void OnInitialUpdate() override;

protected:
    // Builds the children, run by the constructor: both trees (the input tree visible), the toolbar
    // and the property grid (no header, description area on, changed values marked), and the
    // commands kIdShowDataInput and kIdShowResults with their checked states. A derived view adds its
    // own children in its own constructor.
    void OnCreate();
    // One button of a derived view's toolbar; id 0 stands for a separator.
    struct ToolBarButton {
        int id;
        const char* text;  // UTF-8, also the tip
        const char* icon; // the theme icon that names the action (desktop_theme.h)
        bool checkable = false;
    };
    // Fills the toolbar: a click runs the button's command through this view's handlers and brings
    // the buttons up to date.
    void AddToolBarButtons(std::span<const ToolBarButton> buttons);
    // The per-tab actions when this view becomes the shown one (step of SelectTab). By default: tab 0
    // shows its result tree when it was shown last, else the input tree; the other tabs show the input
    // tree. The derived views add their own.
    virtual void OnTabActivated();
    // Hides the input tree and shows the result tree (m_bResultTree set).
    void ShowResultTree();
    // The right column after a page was chosen: hidden rows back, the drawing row shown for pages that
    // have one (ShowsDrawingPane).
    void ShowRightColumnFor(int dataKind);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    int m_bResultTree = 0;
    QStringList m_tabLabels;
    int m_nTabIndex = 0;
    int m_nSelectedTab = 0;
    QTreeWidget* m_inputTree = nullptr;
    QTreeWidget* m_resultTree = nullptr;
    CLeftViewToolBar* m_toolBar = nullptr;
    CPropertyGridCtrl* m_propertyGrid = nullptr;

private:
    void OnRoadDesignTabRequested();
    void OnItemExpanded(QTreeWidgetItem* item);
    void OnItemCollapsed(QTreeWidgetItem* item);

    CLeftViewHost* host_ = nullptr;
};

// `text` when it has at most n characters; else the whole leading characters whose GBK form fits
// n - 1 bytes, so that the text with its terminator fits an n-byte field.
QString LimitTextLength(const QString& text, int n);
