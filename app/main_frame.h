#pragma once
// The program's main window: the toolbar, the menus, the status bar and the splitters.
//
// The client area is split into the left column (CFirstSpli: the four left-hand views, one row a
// tab, one visible at a time) and the right column (CSecondSpli: the data grid above the drawing).
// The View menu shows and hides the rows of the right column; two flags remember which of them is
// meant to show. The status bar has a message pane, two panes of 200 pixels that show the drawing
// view's cursor position, and the lock-key indicators.
//
// The title is "<document title> - OndravaV2.30-20240303". Closing asks the document's save
// question; files dropped on the window open the first local one of them.

#include "document/command_ids.h"
#include "views/left/left_view.h"
#include "platform/docview/cmd_target.h"
#include "platform/docview/framework_commands.h"

#include <QMainWindow>

#include <memory>

class CCommandRouter;
class CFirstSpli;
class CModifyView;
class CModifyViewLink;
class CMySplitterWnd;
class CPaneFocus;
class COndravaPcDoc;
class CSecondSpli;
class CSingleDocManager;
class QLabel;
class QToolBar;

namespace ondrava {
class CGraphGenerator;
class CLockIndicators;
} // namespace ondrava

class CMainFrame : public QMainWindow, public CLeftViewHost, public CCmdTarget {
    Q_OBJECT
public:
    // Toolbar 128: command ids in order, 0 for a separator.
    // clang-format off
    static constexpr int kToolBarCommands[] = {
        ondrava::kIdFileNew, ondrava::kIdFileOpen, ondrava::kIdFileSave, 0,
        ondrava::kIdEditCut, ondrava::kIdEditCopy, ondrava::kIdEditPaste, 0,
        ondrava::kIdQueryRoute, 0,
        ondrava::kIdFilePrintPreview, ondrava::kIdFilePrint, 0,
        ondrava::kIdViewDataAndGraphics, ondrava::kIdHideGraphics, ondrava::kIdHideData, 0,
        ondrava::kIdCloudData,
    };
    // clang-format on
    // The width of status panes 1 and 2.
    static constexpr int kStatusPaneWidth = 200;
    // The program's name in the title (the document template's string 128).
    static constexpr char kTitle[] = "OndravaV2.30-20240303";

    // Builds the toolbar, the status bar, the menus and the splitters with their views, all joined to
    // `document`. The commands of the menus must be registered with `router` before; the frame adds
    // its own. `generator` draws for the drawing view and must outlive the frame.
    CMainFrame(COndravaPcDoc* document, CSingleDocManager* manager, CCommandRouter* router,
               ondrava::CGraphGenerator* generator, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CMySplitterWnd* MainSplitter() const { return m_wndSplitter; }
    CFirstSpli* LeftSplitter() const;
    CSecondSpli* RightSplitter() const;
    QToolBar* ToolBar() const { return m_wndToolBar; }
    // Status pane 1 or 2 (null for another index).
    QLabel* StatusPane(int index) const;
    QWidget* GridView() const { return gridView_; }
    CModifyView* DrawingView() const { return drawingView_; }
    CModifyViewLink* DrawingLink() const { return drawingLink_.get(); }
    // The left view whose row shows; null when none.
    CLeftView* VisibleLeftView() const;
    // F6 round the panes, Ctrl+PgUp/PgDn through the left tabs, and the frame round the focused pane.
    CPaneFocus* PaneFocus() const { return paneFocus_; }
    // The CAP, NUM and SCRL panes right of status panes 1 and 2.
    ondrava::CLockIndicators* LockIndicators() const { return lockIndicators_; }

    // ---- What the left views ask of the frame ----
    CLeftView* FindLeftView(int tab) const override;
    void ShowAllLeftRows() override;
    void HideLeftRow(int tab) override;
    void RecalcLeftLayout() override;
    void RestoreRightRows() override;
    // Shows or hides row `row` of the right column: with a row hidden and `show`, both flags are set
    // and every row shows again; with none hidden and not `show`, the row is hidden; otherwise
    // nothing changes.
    void ShowGraphicsWindow(int row, bool show) override;

    // ---- View commands ----
    void OnViewDataAndGraphics(); // kIdViewDataAndGraphics
    void OnHideGraphics();        // kIdHideGraphics
    void OnHideData();            // kIdHideData

    // Closes the window without the save question, which the caller has asked already. Queued, so
    // the caller returns first.
    void CloseWithoutSaveQuestion();

    int m_bShowGraphics = 1;
    int m_bShowData = 1;

signals:
    // The window was painted for the first time (sent after that paint is done).
    void firstPainted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateToolBar();
    void CreateStatusBar();
    void CreateMenus();
    void CreateClient();
    void ShowTitle(const QString& documentTitle);
    // The page shown allows the View commands.
    bool PageHasViewCommands() const;

    COndravaPcDoc* document_;
    CSingleDocManager* manager_;
    CCommandRouter* router_;
    ondrava::CGraphGenerator* generator_;
    QToolBar* m_wndToolBar = nullptr;
    QLabel* statusPanes_[2] = {nullptr, nullptr};
    CMySplitterWnd* m_wndSplitter = nullptr;
    QWidget* gridView_ = nullptr;
    CModifyView* drawingView_ = nullptr;
    CPaneFocus* paneFocus_ = nullptr;
    ondrava::CLockIndicators* lockIndicators_ = nullptr;
    std::unique_ptr<CModifyViewLink> drawingLink_;
    bool closeConfirmed_ = false;
    bool painted_ = false;
};
