#pragma once
// "插入线元": a stretch of alignment typed as line elements from a point of the route, converted into
// the intersection points that the caller inserts after its point.
//
// The element table has a row per element: its length or its end chainage (whichever the entry
// mode makes typed; the other is computed), its type ("直线", "左转圆", "右转圆", "左转缓",
// "右转缓"), start and end radius, and, computed, the spiral parameter and the azimuth at its end.
// Every edit traces the whole chain again (tools/element_chain.h), so each row shows where it ends.
// "计算" converts the chain into intersection points, shown in the second table; OK hands them over.
// Computed cells are read-only and grey.

#include "model/records.h"
#include "tools/element_chain.h"

#include "platform/docview/modal_dialog.h"

#include <QStringList>

#include <memory>
#include <vector>

class CGridCtrl;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CPlaneDlg : public CModalDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 372;
    static constexpr int kStartChainageEditId = 1057;
    static constexpr int kStartXEditId = 1058;
    static constexpr int kStartYEditId = 1059;
    static constexpr int kStartAzimuthEditId = 1060;
    static constexpr int kElementGridId = 1061;
    static constexpr int kJdGridId = 1062;
    static constexpr int kLengthModeId = 1087;
    static constexpr int kStationModeId = 1088;
    static constexpr int kAddButtonId = 1002;
    static constexpr int kDeleteButtonId = 1003;
    static constexpr int kComputeButtonId = 1004;
    static constexpr int kInsertButtonId = 1005;
    static constexpr int kOkButtonId = 1063;
    // Control ids are also the controls' object names; the cancel button is "2".

    // Element table columns.
    static constexpr int kLengthColumn = 1;
    static constexpr int kStationColumn = 2;
    static constexpr int kTypeColumn = 3;
    static constexpr int kStartRadiusColumn = 4;
    static constexpr int kEndRadiusColumn = 5;
    static constexpr int kSpiralParameterColumn = 6;
    static constexpr int kAzimuthColumn = 7;
    static constexpr int kElementColumns = 8;
    static constexpr int kJdColumns = 8;

    // The entry modes: which of length and end chainage is typed.
    enum EntryMode : int { kByLength = 0, kByStation = 1 };

    CPlaneDlg(const ondrava::ElementChainStart& start, QWidget* parent = nullptr);
    ~CPlaneDlg() override;

    // The points of the last conversion (none before one, or after a refused one).
    const std::vector<JD_POINT>& Points() const { return points_; }

    CGridCtrl* ElementGrid() const { return elements_; }
    CGridCtrl* JdGrid() const { return jds_; }
    QRadioButton* LengthModeButton() const { return byLength_; }
    QRadioButton* StationModeButton() const { return byStation_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* InsertButton() const { return insert_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* ComputeButton() const { return compute_; }
    QPushButton* OkButton() const { return ok_; }
    QLineEdit* StartChainageEdit() const { return startChainage_; }
    QLineEdit* StartAzimuthEdit() const { return startAzimuth_; }

private:
    void OnAdd();
    void OnInsert();
    void OnDelete();
    void OnCompute();
    void OnEntryMode(int mode);
    void OnEndEdit(int row, int col);

    // Adds an element row at `row` (-1 appends); false when memory ran out (reported).
    bool AddRow(int row);
    void SetCellEditable(CGridCtrl* grid, int row, int col, bool editable);
    void ShowEntryMode(int row);
    void WriteRows();
    void ClearJds();
    int TypedColumn() const { return mode_ == kByLength ? kLengthColumn : kStationColumn; }
    int SelectedRow() const;
    void FocusRow(int row);

    std::unique_ptr<ondrava::ElementChain> chain_;
    std::vector<JD_POINT> points_;
    int mode_ = kByLength;
    QStringList types_;

    QLineEdit* startChainage_ = nullptr;
    QLineEdit* startX_ = nullptr;
    QLineEdit* startY_ = nullptr;
    QLineEdit* startAzimuth_ = nullptr;
    QRadioButton* byLength_ = nullptr;
    QRadioButton* byStation_ = nullptr;
    CGridCtrl* elements_ = nullptr;
    CGridCtrl* jds_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* insert_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* compute_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
