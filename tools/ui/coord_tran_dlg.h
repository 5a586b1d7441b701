#pragma once
// "坐标转换参数计算": estimates a four-parameter (plane) or seven-parameter (spatial) transform, with a
// height fit for the four parameters, from common points given in either frame as Gauss plane,
// geodetic (packed d.mmss) or geocentric coordinates, each side on its own ellipsoid with its own
// central meridian, Y constant (km) and projection height. "计算" writes the parameters and each
// point's residual into a text report and the residuals into the table.
//
// The table: row number, point name with a check box (the point takes part), the source's three
// coordinates, the target's three, the horizontal and the vertical residual. Rows are added with
// "增加" and removed with "删除". The coordinate cells and the settings take only numbers ("请输入数字"). The
// report, the residuals and the parameters are cleared as soon as what they came from changes: a cell edited,
// a point checked or unchecked, a row added or deleted, the mode, a kind, an ellipsoid or a setting
// changed. A checked row that cannot be converted (a coordinate missing, a latitude beyond 90
// degrees, a longitude more than 9 degrees from the central meridian of a projection, numbers out of
// range, a plane point the inverse projection does not reach) is marked, one message names every
// such row, and nothing is computed; unchecked rows get empty residual cells.
//
// Four parameters: each side is brought to its own Gauss plane, with its own ellipsoid, central
// meridian and projection height, and without its Y constant; residuals compare in the target's
// plane. Seven parameters: each side is brought to geocentric coordinates on its own ellipsoid.

#include "tools/coordinate_conversion.h"
#include "tools/datum_transform.h"

#include "platform/docview/modal_dialog.h"

#include <string>
#include <vector>

class CGridCtrl;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QKeyEvent;

class CCoordTranDlg : public CModalDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 395;
    static constexpr int kSourceEllipsoidComboId = 1000;
    static constexpr int kTargetEllipsoidComboId = 1004;
    static constexpr int kSourceKindComboId = 1002;
    static constexpr int kTargetKindComboId = 1005;
    static constexpr int kSourceMeridianEditId = 1115;
    static constexpr int kSourceYConstantEditId = 1118;
    static constexpr int kSourceHeightEditId = 1120;
    static constexpr int kTargetMeridianEditId = 1116;
    static constexpr int kTargetYConstantEditId = 1119;
    static constexpr int kTargetHeightEditId = 1121;
    static constexpr int kFourParametersButtonId = 1127;
    static constexpr int kSevenParametersButtonId = 1128;
    static constexpr int kAddButtonId = 1125;
    static constexpr int kDeleteButtonId = 1003;
    static constexpr int kComputeButtonId = 1126;
    static constexpr int kReportEditId = 1124;
    static constexpr int kGridId = 1123;
    // Control ids are also the controls' object names; the close button is "2".

    // The kinds in the order of the kind combos.
    enum Kind : int { kGaussPlane = 0, kGeodetic = 1, kGeocentric = 2 };
    // Table columns.
    static constexpr int kNameColumn = 1;
    static constexpr int kSourceColumn = 2;
    static constexpr int kTargetColumn = 5;
    static constexpr int kHorizontalResidualColumn = 8;
    static constexpr int kVerticalResidualColumn = 9;
    static constexpr int kColumnCount = 10;

    explicit CCoordTranDlg(QWidget* parent = nullptr);
    ~CCoordTranDlg() override;

    // What OnInitDialog (run by DoModal, or as the dialog is first shown) does.
    void InitDialog() override;

    QComboBox* SourceEllipsoidCombo() const { return sourceEllipsoid_; }
    QComboBox* TargetEllipsoidCombo() const { return targetEllipsoid_; }
    QComboBox* SourceKindCombo() const { return sourceKind_; }
    QComboBox* TargetKindCombo() const { return targetKind_; }
    QLineEdit* SourceMeridianEdit() const { return sourceMeridian_; }
    QLineEdit* SourceYConstantEdit() const { return sourceYConstant_; }
    QLineEdit* SourceHeightEdit() const { return sourceHeight_; }
    QLineEdit* TargetMeridianEdit() const { return targetMeridian_; }
    QLineEdit* TargetYConstantEdit() const { return targetYConstant_; }
    QLineEdit* TargetHeightEdit() const { return targetHeight_; }
    QRadioButton* FourParametersButton() const { return four_; }
    QRadioButton* SevenParametersButton() const { return seven_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* ComputeButton() const { return compute_; }
    QPlainTextEdit* ReportEdit() const { return report_; }
    CGridCtrl* Grid() const { return grid_; }
    // The last report as computed (GBK, lines ended by CR LF).
    const std::string& Report() const { return reportText_; }
    // The parameters and the height fit of the last computation.
    const ondrava::TRANSFORM_PARAMS& Parameters() const { return params_; }
    const ondrava::HEIGHT_FIT& HeightFit() const { return heightFit_; }

    // The settings as the dialog starts: d.mmss central meridians, Y constants in km.
    int m_nSourceEllipsoid = 0;
    int m_nTargetEllipsoid = 0;
    int m_nSourceKind = kGaussPlane;
    int m_nTargetKind = kGaussPlane;
    double m_dSourceMeridian = 0.0;
    double m_dSourceYConstant = 500.0;
    double m_dSourceHeight = 0.0;
    double m_dTargetMeridian = 0.0;
    double m_dTargetYConstant = 500.0;
    double m_dTargetHeight = 0.0;
    bool m_bSevenParameters = true;

public slots:
    void OnFourParameters();
    void OnSevenParameters();
    void OnSourceKindChanged();
    void OnTargetKindChanged();
    void OnAdd();
    void OnDelete();
    void OnCompute();

protected:
    // Escape closes the dialog, but asks first when the table holds typed rows.
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct SideSettings;
    // The checked rows' points, each side in the frame of the fit; the target also as typed.
    struct CommonPoints {
        std::vector<int> rows;
        std::vector<ondrava::TransformPoint> from;
        std::vector<ondrava::TransformPoint> to;
        std::vector<ondrava::RowCoordinates> typed;
    };
    SideSettings ReadSide(bool target) const;
    // The report, the residual cells and the parameters emptied.
    void ClearResults();
    void OnGridEdited(int row, int col);
    void RetitleSource();
    void RetitleTarget();
    void SetReport(std::string gbk);
    void Renumber();
    void ComputeFourParameters(const CommonPoints& points, const SideSettings& source, const SideSettings& target);
    void ComputeSevenParameters(const CommonPoints& points, const SideSettings& target);

    QComboBox* sourceEllipsoid_;
    QComboBox* targetEllipsoid_;
    QComboBox* sourceKind_;
    QComboBox* targetKind_;
    QLineEdit* sourceMeridian_;
    QLineEdit* sourceYConstant_;
    QLineEdit* sourceHeight_;
    QLineEdit* targetMeridian_;
    QLineEdit* targetYConstant_;
    QLineEdit* targetHeight_;
    QRadioButton* four_;
    QRadioButton* seven_;
    QPushButton* add_;
    QPushButton* delete_;
    QPushButton* compute_;
    QPushButton* close_;
    QPlainTextEdit* report_;
    CGridCtrl* grid_;
    std::string reportText_;
    ondrava::TRANSFORM_PARAMS params_;
    ondrava::HEIGHT_FIT heightFit_;
};
