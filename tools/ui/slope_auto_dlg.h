#pragma once
// "自动超高计算": proposes the superelevation change points of one curve of a route, which it only
// reads. The user picks an intersection point (its curve shows: turn and radius, spiral lengths,
// chainage; the runoff lengths start as the spiral lengths), the left and the right plate (their
// normal crossfalls show), the full superelevation, the rotation and the transition law; "计算" fills
// the table with up to six change points (tools/superelevation.h). OK hands the table, the two plate
// choices and the transition law to the caller, who writes them into the route.
//
// The plate indices are the combo indices: the plate's ordinal among the plates of its side, from
// the centre out. The transition law is the index of "线性过渡" / "三次抛物线过渡".

#include "platform/docview/modal_dialog.h"

#include <QString>

#include <array>
#include <vector>

class CGridCtrl;
class CRoute;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CSlopeAutoDlg : public CModalDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 389;
    static constexpr int kJdComboId = 1000;
    static constexpr int kLeftPlateComboId = 1001;
    static constexpr int kRightPlateComboId = 1002;
    static constexpr int kMethodComboId = 1003;
    static constexpr int kTransitionComboId = 1004;
    static constexpr int kJdChainageEditId = 1085;
    static constexpr int kSpiralInEditId = 1097;
    static constexpr int kLeftCheckId = 1098;
    static constexpr int kTurnEditId = 1099;
    static constexpr int kRightCheckId = 1100;
    static constexpr int kSpiralOutEditId = 1101;
    static constexpr int kRunoffInEditId = 1102;
    static constexpr int kRunoffOutEditId = 1103;
    static constexpr int kSuperelevationEditId = 1104;
    static constexpr int kLeftCrossfallEditId = 1105;
    static constexpr int kRightCrossfallEditId = 1106;
    static constexpr int kTableId = 1107;
    static constexpr int kComputeButtonId = 1108;
    // Control ids are also the controls' object names; OK is "1", Cancel "2".

    explicit CSlopeAutoDlg(QWidget* parent = nullptr);
    ~CSlopeAutoDlg() override;

    // What OnInitDialog (run by DoModal, or as the dialog is first shown) does.
    void InitDialog() override;

    QComboBox* JdCombo() const { return jd_; }
    QComboBox* LeftPlateCombo() const { return leftPlate_; }
    QComboBox* RightPlateCombo() const { return rightPlate_; }
    QComboBox* MethodCombo() const { return method_; }
    QComboBox* TransitionCombo() const { return transition_; }
    QCheckBox* LeftCheck() const { return leftCheck_; }
    QCheckBox* RightCheck() const { return rightCheck_; }
    QLineEdit* TurnEdit() const { return turn_; }
    QLineEdit* SpiralInEdit() const { return spiralIn_; }
    QLineEdit* SpiralOutEdit() const { return spiralOut_; }
    QLineEdit* JdChainageEdit() const { return jdChainage_; }
    QLineEdit* RunoffInEdit() const { return runoffIn_; }
    QLineEdit* RunoffOutEdit() const { return runoffOut_; }
    QLineEdit* SuperelevationEdit() const { return superelevation_; }
    QLineEdit* LeftCrossfallEdit() const { return leftCrossfall_; }
    QLineEdit* RightCrossfallEdit() const { return rightCrossfall_; }
    CGridCtrl* Table() const { return table_; }
    QPushButton* ComputeButton() const { return compute_; }
    QPushButton* OkButton() const { return ok_; }

    // The table's rows (chainage, left slope, right slope; an empty text is no value).
    std::vector<std::array<QString, 3>> TableRows() const;

    const CRoute* m_pRoute = nullptr; // not owned; without one nothing is computed
    // Set by OK: the plate choices (-1 for a side without plates) and the transition law.
    int m_nLeftPlate = 0;
    int m_nRightPlate = 0;
    int m_nTransition = 0;

public slots:
    void OnCompute();
    void OnOK();
    void OnJdChanged();
    void OnLeftPlateChanged();
    void OnRightPlateChanged();
    void OnLeftCheck();
    void OnRightCheck();

private:
    void FillPlates(int side, QComboBox* combo, QCheckBox* check);
    // The column title of a side: its letter, a dash and the chosen plate's name while checked.
    void RetitleColumn(int col, const QString& side, const QComboBox* combo, const QCheckBox* check);
    void FocusEdit(QLineEdit* edit);

    QComboBox* jd_;
    QComboBox* leftPlate_;
    QComboBox* rightPlate_;
    QComboBox* method_;
    QComboBox* transition_;
    QCheckBox* leftCheck_;
    QCheckBox* rightCheck_;
    QLineEdit* turn_;
    QLineEdit* spiralIn_;
    QLineEdit* spiralOut_;
    QLineEdit* jdChainage_;
    QLineEdit* runoffIn_;
    QLineEdit* runoffOut_;
    QLineEdit* superelevation_;
    QLineEdit* leftCrossfall_;
    QLineEdit* rightCrossfall_;
    CGridCtrl* table_;
    QPushButton* compute_;
    QPushButton* ok_;
    QPushButton* cancel_;
};
