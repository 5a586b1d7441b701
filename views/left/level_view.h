#pragma once
// The levelling view: the second view of the left column (tab "水准记录"). It opens and closes the
// levelling job of the document (a ".lev" file in COndravaPcDoc::m_levelNet), shows its settings and
// the chosen section in the property grid, lists the sections in the input tree and the result pages
// in the result tree. A changed weighting method or closure coefficient is written into the file's
// settings block and the network is adjusted again; opening a file adjusts it at once.
//
// The view counts as holding a file only while the job loaded: a load that fails leaves it as a
// close does, so nothing edits a store without a file.

#include "views/left/left_view.h"

#include <string>

class CLevelNetwork;
class CPropertyGridProperty;

class CLevelView : public CLeftView {
    Q_OBJECT
public:
    static constexpr int kTab = 1;
    // The property grid takes this share of the view's height at its bottom.
    static constexpr double kPropertyGridShare = 0.46;

    explicit CLevelView(QWidget* parent = nullptr);
    ~CLevelView() override;

    // The layout of the network views: the toolbar across the top, the property grid at the bottom
    // (46 % of the height, right of the tab strip), the trees between them.
    static void LayOutNetworkView(CLeftView& view);

    // ---- Commands ----

    void OnOpenFile(); // kIdOpenFieldRecords
    // Opens the levelling file at `path` (UTF-8) after closing the one held; false when the old file
    // is kept or the new one did not load.
    bool OpenFile(const std::string& path);
    // kIdCloseFieldRecords. False: the file could not be saved and is kept.
    bool OnCloseFile();
    void OnShowDataInput() override;
    // A section item opens the field book.
    int InputPageOfItem(QTreeWidgetItem* item) const override;

    // The input tree's choice: the page of the item, the section it stands for, its properties.
    void ShowSelectedItem();
    // Group "测段属性" for a section (emptied for an invalid one).
    void ShowSectionProperties(int section);
    void OnPropertyChanged(CPropertyGridProperty* property);

    // The path of the open file (UTF-8); empty: none.
    const std::string& FilePath() const { return m_szPath; }
    CPropertyGridProperty* FindProperty(const QString& name) const;

    // The window closes: the file is closed (saved when modified); false when it is kept.
    bool CanCloseFrame() override;

protected:
    void OnTabActivated() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CLevelNetwork* Network() const;
    void CreateToolBar();
    void BuildProperties();
    void BuildResultTree();
    // The input tree with only its root "观测数据".
    void ResetInputTree(int image, int selectedImage);
    void FillInputTree();
    void FillNetworkProperties();
    // The "no file" state: no path, the tree reset, every property empty, the page 0.
    void ShowNoFile();
    // Closes the store's job: its own save first; when that fails, the question whether to save:
    // Yes tries once more (a second failure keeps the job), No discards. False: the job is kept.
    bool CloseNetwork();

    std::string m_szPath;
    bool m_rebuilding = false;
};
