#pragma once
// "缓和曲线推算": the transition-curve tool. The mode combo chooses which of the curve parameter A,
// the length L, the start radius and the end radius is computed from the others (radius 0 is a
// straight); the two checks say which radius is the larger where that matters, exactly one of them
// checked. 计算 shows the result in its box and puts it on the clipboard; the tool stays open.
//
// The tool is modeless and lives as long as its owner keeps it: closing it only hides it, so the
// values are there when it is shown again. Enter in 计算 computes, in 关闭 closes, elsewhere it
// moves to the next control.

#include "tools/transition_curve.h"

#include "platform/docview/modal_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CCurveCalcDlg : public CModalDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 368;
    static constexpr int kModeComboId = 1000;
    static constexpr int kStartRadiusEditId = 1030;
    static constexpr int kEndRadiusEditId = 1031;
    static constexpr int kParameterEditId = 1032;
    static constexpr int kLengthEditId = 1033;
    static constexpr int kStartLargerCheckId = 1034;
    static constexpr int kStartSmallerCheckId = 1035;
    // Control ids are also the controls' object names; 计算 is "1", 关闭 "2".

    explicit CCurveCalcDlg(QWidget* parent = nullptr);
    ~CCurveCalcDlg() override;

    // The members into the controls, the mode's enabling and focus.
    void InitDialog() override;

    QComboBox* ModeCombo() const { return mode_; }
    QLineEdit* LengthEdit() const { return length_; }
    QLineEdit* StartRadiusEdit() const { return startRadius_; }
    QLineEdit* EndRadiusEdit() const { return endRadius_; }
    QLineEdit* ParameterEdit() const { return parameter_; }
    QCheckBox* StartLargerCheck() const { return startLarger_; }
    QCheckBox* StartSmallerCheck() const { return startSmaller_; }
    QPushButton* ComputeButton() const { return compute_; }
    QPushButton* CloseButton() const { return close_; }

    double m_dLength = 0.0;
    double m_dStartRadius = 0.0;
    double m_dEndRadius = 0.0;
    double m_dParameter = 0.0;
    int m_nMode = 0;
    bool m_bStartSmaller = false; // 1035 checked; otherwise 1034

public slots:
    // Reads the controls, computes by the mode, puts the result on the clipboard and shows the values.
    void OnCompute();
    // Enables the mode's inputs, disables its output and puts the focus into its first input.
    void OnModeChanged(int mode);

private:
    void ReadControls();
    void ShowMembers();

    QComboBox* mode_;
    QLineEdit* length_;
    QLineEdit* startRadius_;
    QLineEdit* endRadius_;
    QLineEdit* parameter_;
    QCheckBox* startLarger_;
    QCheckBox* startSmaller_;
    QPushButton* compute_;
    QPushButton* close_;
};
