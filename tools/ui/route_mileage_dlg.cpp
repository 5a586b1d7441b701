/*
 * Generates a list of stakes between two chainages of the current route, shows it in an editable
 * grid and can save it as a section file. InitDialog puts the members into the controls;
 * OnGenerate reads them back, lets ondrava::GenerateStakeList fill list_ and copies the stakes to
 * the grid and, as pairs of numbers, to stakes_. OnSave works from the grid and not from stakes_.
 * The project may be null or have no current route, in which case the slots that need one do
 * nothing.
 */
#include "tools/ui/route_mileage_dlg.h"

#include "files/section_file.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/docview/file_dialog.h"
#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/ui/enter_as_tab.h"
#include "platform/ui/grid_ctrl.h"
#include "platform/ui/text_utilities_qt.h"
#include "platform/ui/wait_cursor.h"
#include "tools/stake_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <new>
#include <string>

namespace {

const QColor kTableBackground(255, 255, 224);

QString ShowNumber(double value) {
    return QString::fromStdString(ondrava::FormatShownC("%.15g", value));
}

double ReadNumber(const QLineEdit* edit) {
    return ondrava::ParseDoubleC(QStringToAnsi(edit->text()));
}

} // namespace

CRouteMileageDlg::CRouteMileageDlg(CRouteProject* project, QWidget* parent)
    : CModalDialog(parent), project_(project) {
    setWindowTitle(QStringLiteral(" 生成桩号列表"));
    setObjectName(QString::number(kDialogId));

    auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        return e;
    };
    auto button = [this](const char* text, int id) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        // No default button: Enter is the filter's to give meaning.
        b->setAutoDefault(false);
        return b;
    };
    start_ = edit(kStartEditId);
    end_ = edit(kEndEditId);
    interval_ = edit(kIntervalEditId);
    offset_ = edit(kOffsetEditId);
    whole_ = new QCheckBox(QStringLiteral("整桩"), this);
    whole_->setObjectName(QString::number(kWholeStakesCheckId));
    baseline_ = new QComboBox(this);
    baseline_->setObjectName(QString::number(kBaselineComboId));
    routeStart_ = button("起点", kRouteStartButtonId);
    routeEnd_ = button("终点", kRouteEndButtonId);
    generate_ = button("生成", kGenerateButtonId);
    save_ = button("保存", kSaveButtonId);
    ok_ = button("确定", 1);
    cancel_ = button("取消", 2);

    grid_ = new CGridCtrl(this);
    grid_->setObjectName(QString::number(kStakeGridId));
    grid_->SetTextBkColor(kTableBackground);
    grid_->SetColumnCount(3);
    // Row 0 holds the titles and column 0 the running numbers, so stake i stands in row i + 1;
    // OnGenerate and OnSave rely on this layout.
    grid_->SetRowCount(1);
    grid_->SetFixedRowCount(1);
    grid_->SetFixedColumnCount(1);
    grid_->SetItemText(0, 1, QStringLiteral("桩  号"));
    grid_->SetItemText(0, 2, QStringLiteral("偏距(左-右+)"));
    grid_->SetColumnWidth(0, 40);
    grid_->SetColumnWidth(1, 100);
    grid_->SetColumnWidth(2, 80);
    grid_->SetEditable(true);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("开始桩号:"), this), 0, 0);
    fields->addWidget(start_, 0, 1);
    fields->addWidget(routeStart_, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("结束桩号:"), this), 1, 0);
    fields->addWidget(end_, 1, 1);
    fields->addWidget(routeEnd_, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("间  距:"), this), 2, 0);
    fields->addWidget(interval_, 2, 1);
    fields->addWidget(whole_, 2, 2);
    fields->addWidget(new QLabel(QStringLiteral("偏距(左-右+)"), this), 3, 0);
    fields->addWidget(offset_, 3, 1);
    fields->addWidget(new QLabel(QStringLiteral("基  线:"), this), 4, 0);
    fields->addWidget(baseline_, 4, 1, 1, 2);
    auto* actions = new QHBoxLayout;
    actions->addWidget(generate_);
    actions->addWidget(save_);
    actions->addStretch();
    actions->addWidget(ok_);
    actions->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(grid_, 1);
    layout->addLayout(actions);
    resize(340, 560);

    // Enter on 生成 generates, on 确定 and 取消 ends; anywhere else it moves on as Tab does (the grid
    // keeps its own Enter).
    auto* enter = ondrava::CEnterAsTab::Install(
        this, {start_, routeStart_, end_, routeEnd_, interval_, whole_, offset_, baseline_, save_});
    enter->WatchAction(generate_, generate_);
    enter->WatchAction(ok_, ok_);
    enter->WatchAction(cancel_, cancel_);

    connect(routeStart_, &QPushButton::clicked, this, &CRouteMileageDlg::OnRouteStart);
    connect(routeEnd_, &QPushButton::clicked, this, &CRouteMileageDlg::OnRouteEnd);
    connect(generate_, &QPushButton::clicked, this, &CRouteMileageDlg::OnGenerate);
    connect(save_, &QPushButton::clicked, this, &CRouteMileageDlg::OnSave);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

CRouteMileageDlg::~CRouteMileageDlg() = default;

void CRouteMileageDlg::InitDialog() {
    // Emptied first, so that running this again does not list the names twice.
    baseline_->clear();
    const CRoute* route = project_ != nullptr ? project_->GetCurrentRoute() : nullptr;
    if (route != nullptr)
        for (const std::string& name : ondrava::StakeBaselineNames(*route)) baseline_->addItem(QString::fromStdString(name));
    // An index past the end, say 3 when the route offers two names, falls back to the first entry.
    baseline_->setCurrentIndex(m_nBaseline < baseline_->count() ? m_nBaseline : 0);
    start_->setText(m_strStartChainage);
    end_->setText(m_strEndChainage);
    interval_->setText(ShowNumber(m_dInterval));
    whole_->setChecked(m_bWholeStakes != 0);
    offset_->setText(ShowNumber(m_dOffset));
}

// The chainages are kept as text, because turning them into numbers takes a route; OnGenerate does
// that.
void CRouteMileageDlg::ReadControls() {
    m_strStartChainage = start_->text();
    m_strEndChainage = end_->text();
    m_dInterval = ReadNumber(interval_);
    m_bWholeStakes = whole_->isChecked() ? 1 : 0;
    m_dOffset = ReadNumber(offset_);
    m_nBaseline = baseline_->currentIndex();
}

// Fills only the box; the member follows when OnGenerate calls ReadControls. A route without
// RK_SECTIONS records leaves the box as it is.
void CRouteMileageDlg::OnRouteStart() {
    const CRoute* route = project_ != nullptr ? project_->GetCurrentRoute() : nullptr;
    if (route == nullptr || route->GetRecordCount(RK_SECTIONS) <= 0) return;
    start_->setText(QString::fromStdString(ondrava::FormatShownC("%7.3f", route->GetStartChainage())));
}

void CRouteMileageDlg::OnRouteEnd() {
    const CRoute* route = project_ != nullptr ? project_->GetCurrentRoute() : nullptr;
    if (route == nullptr || route->GetRecordCount(RK_SECTIONS) <= 0) return;
    // The end is written in the route's own chainage notation, the start above as a plain number
    // with three decimals; OnGenerate passes both through ParseChainage.
    end_->setText(AnsiToQString(route->FormatChainage(route->GetEndChainage(), 24, false)));
}

void CRouteMileageDlg::OnGenerate() {
    const CRoute* route = project_ != nullptr ? project_->GetCurrentRoute() : nullptr;
    if (route == nullptr) return;
    ReadControls();
    if (m_strStartChainage.isEmpty()) {
        ondrava::ShowUtf8Message("请输入起点桩号.");
        start_->setFocus();
        return;
    }
    if (m_strEndChainage.isEmpty()) {
        ondrava::ShowUtf8Message("请输入终点桩号.");
        end_->setFocus();
        return;
    }
    ondrava::StakeListRequest request;
    request.from = route->ParseChainage(QStringToAnsi(m_strStartChainage));
    request.to = route->ParseChainage(QStringToAnsi(m_strEndChainage));
    // The distance is compared without its sign, so a range from 1000 down to 500 passes. The
    // negated >= also stops a NaN, for which every such comparison is false.
    if (!(std::fabs(request.to - request.from) >= ondrava::kSmallestStakeInterval)) return;
    request.interval = m_dInterval;
    request.wholeStakes = m_bWholeStakes != 0;
    request.offset = m_dOffset;
    request.baseline = m_nBaseline;

    // Created after the checks, so the early returns show no wait cursor; it lasts until the
    // method ends.
    const ondrava::WaitCursor wait;
    // One less than the grid's limit, because the title row takes a row too.
    ondrava::GenerateStakeList(*route, request, static_cast<std::size_t>(CGridModel::kMaxRows - 1), list_);
    const std::vector<ondrava::Stake>& stakes = list_;
    stakes_.clear();
    // Drawing stays off while the rows are rebuilt, so a return added before SetRedraw(true) would
    // leave the grid without updates.
    grid_->SetRedraw(false);
    // Cuts the grid back to its title row, so no cell of an earlier list remains.
    grid_->SetRowCount(1);
    // The grid takes as many rows as it can; the pairs handed over are the rows shown.
    int count = static_cast<int>(stakes.size());
    // If the grid refuses the whole size, rows are added one at a time until InsertRow returns a
    // negative value or each stake has a row. With 5000 stakes and room for 3000, count ends at
    // 3000 and the loop below fills only those rows.
    if (!grid_->SetRowCount(count + 1)) {
        count = 0;
        while (count < static_cast<int>(stakes.size()) && grid_->InsertRow() >= 0) ++count;
    }
    try {
        stakes_.reserve(static_cast<std::size_t>(count) * 2);
    } catch (const std::bad_alloc&) {
        // The pairs then grow as they come.
    }
    for (int i = 0; i < count; ++i) {
        const ondrava::Stake& stake = stakes[static_cast<std::size_t>(i)];
        const int row = i + 1;
        grid_->SetItemText(row, 0, QString::number(row));
        // The plain station text is ASCII.
        grid_->SetItemText(row, 1, QString::fromLatin1(stake.text));
        grid_->SetItemText(row, 2, QString::fromStdString(ondrava::FormatShownC("%7.3f", stake.offset)));
        // Chainage and offset alternate: stake i has them at 2 * i and 2 * i + 1, so grid row 3 (i
        // = 2) matches entries 4 and 5.
        stakes_.push_back(stake.chainage);
        stakes_.push_back(stake.offset);
    }
    grid_->SetRedraw(true);
}

void CRouteMileageDlg::OnSave() {
    const CRoute* route = project_ != nullptr ? project_->GetCurrentRoute() : nullptr;
    // With only the title row there is nothing to save, so the file dialog does not open.
    if (route == nullptr || grid_->GetRowCount() <= grid_->GetFixedRowCount()) return;
    ondrava::FileDialogRequest request;
    request.save = true;
    request.filter = QStringLiteral("断面数据文件(*.sd)");
    request.confirmOverwrite = true;
    QString path = ondrava::AskFileName(request);
    if (path.isEmpty()) return;
    // A name typed as "line1" becomes "line1.sd"; one that already ends in .sd stays as it is.
    if (!path.endsWith(QStringLiteral(".sd"))) path += QStringLiteral(".sd");

    // The grid as edited, one empty section a row, in chainage order.
    CSectionFile file;
    for (int row = grid_->GetFixedRowCount(); row < grid_->GetRowCount(); ++row)
        file.AddSection(ondrava::StakeSection(*route, QStringToAnsi(grid_->GetItemText(row, 1))));
    // Only a return value of 1 counts as success. The path goes to Write in the file system's
    // encoding, but into the message below as UTF-8.
    if (file.Write(QFile::encodeName(path).constData()) != 1) {
        ondrava::ShowUtf8Message("不能保存文件.");
        return;
    }
    ondrava::ShowUtf8Message("数据文件保存成功.\n" + path.toStdString());
}
