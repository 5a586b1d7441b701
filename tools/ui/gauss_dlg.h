#pragma once
// "高斯坐标转换": converts a table of points between geodetic, Gauss plane and geocentric coordinates
// on one ellipsoid, each side with its own central meridian, Y constant and projection surface
// (height, base latitude and longitude, moved there by the chosen ellipsoid-change method).
//
// Each side has a kind combo, its settings and a table (row number, point name, then B, L, H for
// geodetic, X, Y for the Gauss plane, X, Y, Z for geocentric coordinates); angles are typed and shown
// as packed d.mmss, the Y constant in km. "==》" converts the left table into the right one, "《=="
// the right into the left; the table written to is cleared first. A row that cannot be converted
// (a coordinate missing, a latitude beyond 90 degrees, a longitude more than 9 degrees from the
// central meridian of a projection, numbers out of range, a plane point the inverse projection does
// not reach) keeps its name with empty cells; it is marked in its table and one message names every
// such row. The number cells and the settings take only numbers ("请输入数字"). A table always ends
// in one empty row: filling it adds the next, and a row emptied in every cell goes.

#include "platform/docview/modal_dialog.h"

class CGridCtrl;
class QComboBox;
class QLineEdit;
class QPushButton;
class QKeyEvent;

class CGaussDlg : public CModalDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 392;
    static constexpr int kEllipsoidComboId = 1000;
    static constexpr int kMethodComboId = 1001;
    static constexpr int kSourceKindComboId = 1002;
    static constexpr int kTargetKindComboId = 1005;
    static constexpr int kSourceMeridianEditId = 1115;
    static constexpr int kSourceYConstantEditId = 1118;
    static constexpr int kSourceHeightEditId = 1116;
    static constexpr int kSourceBaseLatitudeEditId = 1119;
    static constexpr int kSourceBaseLongitudeEditId = 1121;
    static constexpr int kTargetMeridianEditId = 1122;
    static constexpr int kTargetYConstantEditId = 1123;
    static constexpr int kTargetHeightEditId = 1124;
    static constexpr int kTargetBaseLatitudeEditId = 1125;
    static constexpr int kTargetBaseLongitudeEditId = 1126;
    static constexpr int kSourceGridId = 1094;
    static constexpr int kTargetGridId = 1062;
    static constexpr int kToTargetButtonId = 1117;
    static constexpr int kToSourceButtonId = 1003;
    // Control ids are also the controls' object names; the close button is "2".

    // The controls of one side.
    struct Side {
        QComboBox* kind = nullptr;
        QLineEdit* meridian = nullptr;
        QLineEdit* yConstant = nullptr;
        QLineEdit* height = nullptr;
        QLineEdit* baseLatitude = nullptr;
        QLineEdit* baseLongitude = nullptr;
        CGridCtrl* grid = nullptr;
    };

    explicit CGaussDlg(QWidget* parent = nullptr);
    ~CGaussDlg() override;

    // What OnInitDialog (run by DoModal, or as the dialog is first shown) does.
    void InitDialog() override;

    const Side& Source() const { return source_; }
    const Side& Target() const { return target_; }
    QComboBox* EllipsoidCombo() const { return ellipsoid_; }
    QComboBox* MethodCombo() const { return method_; }
    QPushButton* ToTargetButton() const { return toTarget_; }
    QPushButton* ToSourceButton() const { return toSource_; }

    // The settings as the dialog starts: d.mmss angles, Y constants in km, heights in metres.
    int m_nEllipsoid = 0;
    int m_nMethod = 0;
    int m_nSourceKind = 0;
    int m_nTargetKind = 0;
    double m_dSourceMeridian = 0.0;
    double m_dSourceYConstant = 500.0;
    double m_dSourceHeight = 0.0;
    double m_dSourceBaseLatitude = 0.0;
    double m_dSourceBaseLongitude = 0.0;
    double m_dTargetMeridian = 0.0;
    double m_dTargetYConstant = 500.0;
    double m_dTargetHeight = 0.0;
    double m_dTargetBaseLatitude = 0.0;
    double m_dTargetBaseLongitude = 0.0;

public slots:
    void OnToTarget();
    void OnToSource();
    void OnMethodChanged();
    void OnSourceKindChanged();
    void OnTargetKindChanged();

protected:
    // Escape closes the dialog, but asks first when the tables hold typed rows.
    void keyPressEvent(QKeyEvent* event) override;

private:
    Side MakeSide(int kindId, int meridianId, int yConstantId, int heightId, int baseLatitudeId,
                  int baseLongitudeId, int gridId);
    // The table's columns for the side's kind, and the settings the kind uses enabled.
    void ApplyKind(const Side& side);
    void ApplyMethod();
    // Converts every filled row of `from` into `to`, which is cleared to one empty row first.
    void Convert(const Side& from, const Side& to);
    // After an edit of a cell: a number cell's text that is no number is refused; then the
    // always-empty last row and the removal of emptied rows.
    void OnGridEdited(CGridCtrl* grid, int row, int col);

    QComboBox* ellipsoid_;
    QComboBox* method_;
    Side source_;
    Side target_;
    QPushButton* toTarget_;
    QPushButton* toSource_;
    QPushButton* close_;
};
