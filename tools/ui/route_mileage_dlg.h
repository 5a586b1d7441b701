#pragma once
// " 生成桩号列表": a list of stakes (chainage and offset) along the current route between two
// chainages at a regular interval, the offset measured from a baseline (the design line, an edge of
// the formation or the outer edge of a plate). 生成 fills the stake grid and the result pairs; the
// grid may then be edited and saved as a measured cross-section file ("*.sd"), one empty section a
// row; OK hands the generated pairs to the caller. Without a project or a current route nothing is
// generated or saved.

#include "platform/docview/modal_dialog.h"
#include "tools/stake_list.h"

#include <QString>

#include <vector>

class CGridCtrl;
class CRouteProject;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CRouteMileageDlg : public CModalDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 378;
    static constexpr int kStartEditId = 1083;
    static constexpr int kEndEditId = 1019;
    static constexpr int kIntervalEditId = 1020;
    static constexpr int kWholeStakesCheckId = 1081;
    static constexpr int kOffsetEditId = 1084;
    static constexpr int kBaselineComboId = 1000;
    static constexpr int kStakeGridId = 1085;
    static constexpr int kRouteStartButtonId = 1082;
    static constexpr int kRouteEndButtonId = 1003;
    static constexpr int kGenerateButtonId = 1086;
    static constexpr int kSaveButtonId = 1095;
    // Control ids are also the controls' object names; OK is "1", Cancel "2".

    explicit CRouteMileageDlg(CRouteProject* project, QWidget* parent = nullptr);
    ~CRouteMileageDlg() override;

    // The baselines of the current route, the members into the controls, the grid's columns.
    void InitDialog() override;

    QLineEdit* StartEdit() const { return start_; }
    QLineEdit* EndEdit() const { return end_; }
    QLineEdit* IntervalEdit() const { return interval_; }
    QCheckBox* WholeStakesCheck() const { return whole_; }
    QLineEdit* OffsetEdit() const { return offset_; }
    QComboBox* BaselineCombo() const { return baseline_; }
    CGridCtrl* StakeGrid() const { return grid_; }
    QPushButton* GenerateButton() const { return generate_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    // The settings as the dialog starts (the caller's defaults), read back by each generation.
    QString m_strStartChainage;
    QString m_strEndChainage;
    double m_dInterval = 20.0;
    int m_bWholeStakes = 1;
    double m_dOffset = 0.0;
    int m_nBaseline = 0;

    // The generated stakes as consecutive (chainage, offset) pairs, in the order of the grid's rows.
    const std::vector<double>& Stakes() const { return stakes_; }

public slots:
    void OnRouteStart();
    void OnRouteEnd();
    void OnGenerate();
    void OnSave();

private:
    // The controls into the members.
    void ReadControls();

    CRouteProject* project_;
    QLineEdit* start_;
    QLineEdit* end_;
    QLineEdit* interval_;
    QCheckBox* whole_;
    QLineEdit* offset_;
    QComboBox* baseline_;
    CGridCtrl* grid_;
    QPushButton* routeStart_;
    QPushButton* routeEnd_;
    QPushButton* generate_;
    QPushButton* save_;
    QPushButton* ok_;
    QPushButton* cancel_;
    std::vector<double> stakes_;
    // The list 生成 made last; kept so that the next one is made in the same memory.
    std::vector<ondrava::Stake> list_;
};
