#pragma once
// The control network view: the third view of the left column (tab "控制平差"). It creates, opens
// and closes a control-survey file "*.con" held by the document's control network store, runs the
// adjustment, shows the a-priori precisions, the closure limits and the chosen station in its
// property grid, adds, renames and deletes stations, lists the result pages and writes the
// adjustment report. Observations are edited on the grid pages it chooses; the view reaches the grid
// and the drawing only through the document.
//
// The store is changed only while the view has a file: a load that fails leaves the view without
// one, so no page or property reaches an empty store.

#include "views/left/left_view.h"

#include <QString>

#include <string>

class CPlaneNetwork;
class CPropertyGridProperty;
class QTreeWidgetItem;

class CPlaneView : public CLeftView {
    Q_OBJECT
public:
    static constexpr int kTab = 2;
    // The property groups, by name.
    static constexpr char kFileGroup[] = "控制测量属性";
    static constexpr char kLimitGroup[] = "闭合差限差";
    static constexpr char kStationGroup[] = "测站";

    explicit CPlaneView(QWidget* parent = nullptr);
    ~CPlaneView() override;

    // The open file (UTF-8; empty: none).
    const std::string& FilePath() const { return m_szPath; }

    // Closes the file held (with the save question), then loads `path` and adjusts it. False when the
    // file held was kept or the load failed; after a failed load the view has no file.
    bool LoadNetworkFile(const QString& path);

    // ---- Commands ----

    void OnNewFile();       // kIdNewSectionFile
    void OnOpenFile();      // kIdOpenFieldRecords
    void OnAdjust();        // kIdAdjustNetwork; also after loading and after a precision changes
    void OnCloseFile();     // kIdCloseFieldRecords
    void OnAddStation();    // kIdAddStation
    void OnDeleteStation(); // kIdDeleteStation
    void OnShowDataInput() override;
    void OnShowResults() override;
    void OnSelChangedResultTree() override;

    // The input tree's choice: the page (a station opens the station-observation page) and the
    // station, the station's properties, the drawing, and the drawing row back.
    void ShowSelectedItem();
    void OnPropertyChanged(CPropertyGridProperty* property);

    // The point names the observation pages offer: the known points in slot order, then every
    // station but the chosen one, each name once.
    void RebuildPointNames();
    void ShowLimitProperties();
    // Group "测站" for station `station`; empty texts for no station.
    void ShowStationProperties(int station);
    // Enables or disables every sub-item of the top-level group named `groupName` (UTF-8).
    void EnablePropertyGroup(const char* groupName, bool enable);
    // The sub-item `name` of the group `groupName` (both UTF-8); null when there is none.
    CPropertyGridProperty* FindProperty(const char* groupName, const char* name) const;

    // Lets go of the file before the window closes: the save question, and after a failed save the
    // question again (Yes tries once more). False: the file was kept, the window stays.
    bool CanCloseFrame() override;
    // Station texts follow the store's names.
    void OnUpdate(CView* sender, long hint) override;

    // The report path of a network file: a trailing ".con" becomes ".txt", any other name gets
    // ".txt" appended.
    static std::string ReportPath(const std::string& networkPath);
    // The name of a new station: "A0" for none, else "A<n>" from the station count up, the first
    // that no station has.
    static std::string NewStationName(const CPlaneNetwork& network);

protected:
    void OnTabActivated() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateToolBar();
    void RegisterCommands();
    void BuildProperties();
    void BuildResultTree();
    // The input tree of a view without a file: the single root "观测数据".
    void ResetInputTree();
    void BuildInputTree();
    void ShowFileProperties();
    void ClearProperties();
    // The "no file" state: store emptied, names and path gone, tree reset, page 0, properties empty.
    void ForgetFile();
    // Closes the store's file with the save questions; false when the file is kept.
    bool CloseNetwork();
    int Page() const;
    bool HasFile() const { return !m_szPath.empty(); }
    QTreeWidgetItem* StationFolder() const;
    void RenameStation(CPropertyGridProperty* property);

    std::string m_szPath;
    bool m_rebuilding = false;
};
