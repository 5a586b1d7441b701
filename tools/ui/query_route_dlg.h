#pragma once
// " 数据查询": queries the project's current route at one point, forward (chainage, offset, angle to
// the point's coordinates) or inverse (a point's coordinates and measured elevation to its chainage
// and offset), and shows the tangent azimuth, the design elevations of the centre line and of the
// point, both edge stakes and the point's distance from the side slope or its over- and under-break
// in a tunnel. 复制 puts the inputs and the main results on the clipboard as one TAB-separated line;
// 上一个 and 下一个 step 20 m along the route and query again.
//
// The route marks chainages outside it with '*': every read and write of the boxes first blanks
// them. Enter in the chainage, offset, X or Y box moves on like Tab; elsewhere it computes.

#include "platform/docview/modal_dialog.h"

#include <QString>

#include <array>

class CRouteProject;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CQueryRouteDlg : public CModalDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 321;
    static constexpr int kForwardRadioId = 1008;
    static constexpr int kInverseRadioId = 1009;
    static constexpr int kChainageEditId = 1016;
    static constexpr int kOffsetEditId = 1017;
    static constexpr int kAngleEditId = 1018;
    static constexpr int kXEditId = 1010;
    static constexpr int kYEditId = 1011;
    static constexpr int kZEditId = 1034;
    static constexpr int kAzimuthEditId = 1012;
    static constexpr int kDesignElevationEditId = 1013;
    static constexpr int kPointElevationEditId = 1019;
    static constexpr int kLeftXEditId = 1027;
    static constexpr int kLeftYEditId = 1028;
    static constexpr int kLeftWidthEditId = 1029;
    static constexpr int kLeftElevationEditId = 1031;
    static constexpr int kRightXEditId = 1020;
    static constexpr int kRightYEditId = 1021;
    static constexpr int kRightWidthEditId = 1022;
    static constexpr int kRightElevationEditId = 1023;
    // 向内(超), 向外(欠), 向上, 向下, 向左, 向右: in the order of ondrava::RouteQueryBreak.
    static constexpr std::array<int, 6> kBreakEditIds = {1024, 1025, 1026, 1030, 1032, 1033};
    static constexpr int kCopyButtonId = 4;
    static constexpr int kPreviousButtonId = 1002;
    static constexpr int kNextButtonId = 1065;
    static constexpr double kStepLength = 20.0; // metres, 上一个 and 下一个
    // Control ids are also the controls' object names; 计算 is "1", 关闭 "2".

    // Queries the current route of `project`, which must outlive the dialog.
    explicit CQueryRouteDlg(CRouteProject& project, QWidget* parent = nullptr);
    ~CQueryRouteDlg() override;

    // What OnInitDialog (run by DoModal, or as the dialog is first shown) does.
    void InitDialog() override;

    // The boxes into the members (save) or the members into the boxes.
    void UpdateData(bool save);

    QRadioButton* ForwardRadio() const { return forward_; }
    QRadioButton* InverseRadio() const { return inverse_; }
    QLineEdit* Edit(int id) const;
    QPushButton* ComputeButton() const { return compute_; }
    QPushButton* CopyButton() const { return copy_; }
    QPushButton* PreviousButton() const { return previous_; }
    QPushButton* NextButton() const { return next_; }

    bool m_bInverse = false;
    QString m_strChainage;
    double m_dOffset = 0.0;  // metres, left negative
    double m_dAngle = 90.0;  // packed d.mmss
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dZ = 0.0;
    QString m_strAzimuth;
    QString m_strDesignElevation;
    QString m_strPointElevation;
    QString m_strLeftX, m_strLeftY, m_strLeftWidth, m_strLeftElevation;
    QString m_strRightX, m_strRightY, m_strRightWidth, m_strRightElevation;
    std::array<QString, 6> m_strBreaks;

public slots:
    // 计算: the query.
    void OnOK();
    void OnCopy();
    void OnPrevious();
    void OnNext();
    void OnForward();
    void OnInverse();

private:
    // Moves the chainage by `step` to the next stake and queries there.
    void Step(double step);
    void SetMode(bool inverse);
    // The boxes of the mode enabled, the others not.
    void EnableInputs();
    // The first input of the mode, its text selected.
    void FocusFirstInput();
    // Blanks the route's out-of-route marks in the chainage box.
    void BlankChainageMarks();

    CRouteProject& project_;
    QRadioButton* forward_;
    QRadioButton* inverse_;
    QLineEdit* chainage_;
    QLineEdit* offset_;
    QLineEdit* angle_;
    QLineEdit* x_;
    QLineEdit* y_;
    QLineEdit* z_;
    QLineEdit* azimuth_;
    QLineEdit* designElevation_;
    QLineEdit* pointElevation_;
    std::array<QLineEdit*, 4> left_;
    std::array<QLineEdit*, 4> right_;
    std::array<QLineEdit*, 6> breaks_;
    QPushButton* compute_;
    QPushButton* copy_;
    QPushButton* previous_;
    QPushButton* next_;
    QPushButton* close_;
};
