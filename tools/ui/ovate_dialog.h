#pragma once
// "普通曲线分解": decomposes a compound curve between two tangents (tools/ovate_curve.h) into two
// intersection points. The caller fills the values in (a JD page's selected rows, or nothing) and
// runs the dialog; 计算 computes from the boxes, shows the normalised points, the solved arc and the
// spiral parameters and puts the two JD rows on the clipboard. 复制 puts them there again; 确定
// ends the dialog with IDOK only after a computation that succeeded, putting them there once more so
// that the caller pastes the computed rows whatever was copied meanwhile. A computation that fails
// shows why and leaves no result: 确定 then does nothing.
//
// Enter computes in 计算 and in the two arc-length boxes, cancels in 取消, copies in 复制, and moves
// on as Tab does anywhere else. The "..." buttons beside the start and end radii show the
// transition-curve tool through the callback the dialog is given.

#include "tools/ovate_curve.h"

#include "platform/docview/modal_dialog.h"

#include <functional>
#include <string>

class QLineEdit;
class QPushButton;
class QRadioButton;

class COvateDialog : public CModalDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 358;
    static constexpr int kSingleJdRadioId = 1021;
    static constexpr int kDoubleJdRadioId = 1022;
    static constexpr int kArc1GivenRadioId = 1025;
    static constexpr int kArc2GivenRadioId = 1026;
    static constexpr int kStartXId = 1023;
    static constexpr int kStartYId = 1024;
    static constexpr int kJd1XId = 1033;
    static constexpr int kJd1YId = 1034;
    static constexpr int kJd2XId = 1035;
    static constexpr int kJd2YId = 1036;
    static constexpr int kEndXId = 1037;
    static constexpr int kEndYId = 1038;
    static constexpr int kSpiral1Id = 1039;
    static constexpr int kStartRadiusId = 1052;
    static constexpr int kRadius1Id = 1040;
    static constexpr int kSpiral2Id = 1041;
    static constexpr int kRadius2Id = 1042;
    static constexpr int kSpiral3Id = 1043;
    static constexpr int kEndRadiusId = 1055;
    static constexpr int kArc1Id = 1044;
    static constexpr int kArc2Id = 1045;
    static constexpr int kNjd1XId = 1046;
    static constexpr int kNjd1YId = 1047;
    static constexpr int kNjd2XId = 1048;
    static constexpr int kNjd2YId = 1049;
    static constexpr int kParameterA1Id = 1053;
    static constexpr int kParameterA2Id = 1056;
    static constexpr int kParameterA3Id = 1054;
    static constexpr int kStartRadiusToolId = 1002;
    static constexpr int kEndRadiusToolId = 1003;
    static constexpr int kComputeId = 1; // 计算
    static constexpr int kCancelId = 2;  // 取消
    static constexpr int kCopyId = 3;    // 复制
    static constexpr int kFinishId = 4;  // 确定
    // Control ids are also the controls' object names.

    // `showTransitionTool` shows the transition-curve tool; empty, the "..." buttons do nothing.
    explicit COvateDialog(std::function<void()> showTransitionTool = {}, QWidget* parent = nullptr);
    ~COvateDialog() override;

    // What OnInitDialog (run by DoModal, or as the dialog is first shown) does.
    void InitDialog() override;

    // The box of a control id (null for an id that is no box).
    QLineEdit* Box(int id) const;
    QPushButton* Button(int id) const;
    QRadioButton* Radio(int id) const;

    // The values as the boxes and radios show them; filled in by the caller before DoModal. At first
    // all 0, single-JD mode, arc 1 given.
    ondrava::OvateCurveInput m_values;
    // The results of the last computation.
    ondrava::PlanePoint m_njd1;
    ondrava::PlanePoint m_njd2;
    double m_dA1 = 0.0;
    double m_dA2 = 0.0;
    double m_dA3 = 0.0;
    bool m_bComputed = false;
    std::string m_resultText; // the JD rows, ASCII; empty without a result

public slots:
    void OnCompute();
    void OnCopy();
    void OnFinish();

private:
    double* ValueOf(int id);
    void ReadBoxes();
    void ShowValues();
    void ApplyEnabling();
    void SetSingleJd(bool single);
    void SetArc1Given(bool given);
    void FocusBox(int id);

    std::function<void()> showTransitionTool_;
};
