#pragma once
// "回头曲线分解计算": replaces a switchback JD (turning the route by more than 180 degrees) by two JDs
// on its entry and exit tangents, n·R beyond the start and end points (or beyond the JD where the
// checks say it lies past them), and shows the total deflection. 计算 computes and puts the two JD
// table rows on the clipboard; once computed, a click on either check computes again at once.
// 确定 ends the dialog with IDOK only after a computation and puts the rows on the clipboard again,
// so that the JD table pastes the computed rows even if a box's text was copied meanwhile.
//
// Enter in 计算 or the radius box computes, in 取消 cancels, elsewhere it moves to the next control.

#include "platform/docview/modal_dialog.h"

#include <QString>

#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CRoundCalcDlg : public CModalDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 365;
    static constexpr int kStartXEditId = 1023;
    static constexpr int kStartYEditId = 1024;
    static constexpr int kRadiusEditId = 1027;
    static constexpr int kMultipleEditId = 1028;
    static constexpr int kJdXEditId = 1033;
    static constexpr int kJdYEditId = 1034;
    static constexpr int kEndXEditId = 1035;
    static constexpr int kEndYEditId = 1036;
    static constexpr int kDeflectionEditId = 1044;
    static constexpr int kFirstJdXEditId = 1046;
    static constexpr int kFirstJdYEditId = 1047;
    static constexpr int kSecondJdXEditId = 1048;
    static constexpr int kSecondJdYEditId = 1049;
    static constexpr int kJdAfterStartCheckId = 1131;
    static constexpr int kJdNameEditId = 1132;
    static constexpr int kJdBeforeEndCheckId = 1133;
    static constexpr int kConfirmButtonId = 3;
    static constexpr int kMinMultiple = 1;
    static constexpr int kMaxMultiple = 10;
    // Control ids are also the controls' object names; 计算 is "1", 取消 "2", 确定 "3".

    explicit CRoundCalcDlg(QWidget* parent = nullptr);
    ~CRoundCalcDlg() override;

    // What OnInitDialog (run by DoModal, or as the dialog is first shown) does.
    void InitDialog() override;

    QLineEdit* Edit(int id) const;
    QSpinBox* MultipleBox() const { return multiple_; }
    QCheckBox* JdAfterStartCheck() const { return jdAfterStart_; }
    QCheckBox* JdBeforeEndCheck() const { return jdBeforeEnd_; }
    QPushButton* ComputeButton() const { return compute_; }
    QPushButton* ConfirmButton() const { return confirm_; }
    QPushButton* CancelButton() const { return cancel_; }

    double m_dStartX = 0.0;
    double m_dStartY = 0.0;
    double m_dJdX = 0.0;
    double m_dJdY = 0.0;
    double m_dEndX = 0.0;
    double m_dEndY = 0.0;
    double m_dRadius = 0.0;
    int m_nMultiple = 3;
    bool m_bJdAfterStart = false;
    bool m_bJdBeforeEnd = false;
    QString m_strJdName;
    QString m_strDeflection;
    double m_dFirstJdX = 0.0;
    double m_dFirstJdY = 0.0;
    double m_dSecondJdX = 0.0;
    double m_dSecondJdY = 0.0;
    // From the caller, not shown: the switchback JD's spirals and the neighbours' names.
    double m_dSpiralIn = 0.0;
    double m_dSpiralOut = 0.0;
    QString m_strStartName;
    QString m_strEndName;
    bool m_bComputed = false;
    // The clipboard rows of the last computation (GBK).
    std::string m_resultText;

public slots:
    void OnCompute();
    // Ends with IDOK after a computation; does nothing before one.
    void OnConfirm();

private:
    void ReadControls();
    void ShowMembers();

    QLineEdit* startX_;
    QLineEdit* startY_;
    QLineEdit* jdX_;
    QLineEdit* jdY_;
    QLineEdit* jdName_;
    QLineEdit* endX_;
    QLineEdit* endY_;
    QLineEdit* radius_;
    QSpinBox* multiple_;
    QCheckBox* jdAfterStart_;
    QCheckBox* jdBeforeEnd_;
    QLineEdit* deflection_;
    QLineEdit* firstJdX_;
    QLineEdit* firstJdY_;
    QLineEdit* secondJdX_;
    QLineEdit* secondJdY_;
    QPushButton* compute_;
    QPushButton* confirm_;
    QPushButton* cancel_;
};
