/*
 * Lets the user read a text file of points into rows and cross sections, correct them, and then
 * write a record file or hand the rows to the opener. Choosing a format fills the grid of file
 * columns; reading copies the controls into m_readSettings and fills m_import, which the section
 * list and point table show. Renames and deletions change m_import first and the widgets follow,
 * so a row in either widget serves directly as an index into the data. Changing the format or the
 * chainage method empties m_import, and the file must be read again. Mode 0 saves through a menu
 * and stays open; modes 1 and 2 copy the rows to the clipboard and close.
 */
#include "files/ui/data_import_dlg.h"

#include "model/route.h"
#include "model/route_project.h"
#include "platform/docview/file_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/grid_ctrl.h"
#include "platform/ui/text_utilities_qt.h"
#include "platform/ui/wait_cursor.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

using ondrava::ChainageMethod;
using ondrava::PointFileFormat;
using ondrava::PointSaveKind;

namespace {

// The byte count goes along with the pointer, so a text holding a null character is not cut there,
// and the result is a copy that outlives the temporary array.
std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The input formats of each mode, in the combo's order.
std::vector<PointFileFormat> FormatsOfMode(int mode) {
    if (mode == 2) return {PointFileFormat::Custom};
    if (mode == 1) return {PointFileFormat::Cass, PointFileFormat::Xyz};
    // The offset formats bring a chainage method with them, and Settings drops any method outside
    // mode 0, so they are offered in this mode alone.
    return {PointFileFormat::Cass, PointFileFormat::Xyz, PointFileFormat::OffsetElevation,
            PointFileFormat::OffsetHeightDifference};
}

QString FormatLabel(PointFileFormat format) {
    switch (format) {
    case PointFileFormat::Cass: return QStringLiteral("南方Cass 坐标文件");
    case PointFileFormat::Xyz: return QStringLiteral("xyz坐标文件");
    case PointFileFormat::OffsetElevation: return QStringLiteral("偏距+高程");
    case PointFileFormat::OffsetHeightDifference: return QStringLiteral("偏距+高差");
    // Leaves the switch for the label below it, which also serves a value outside the enumeration,
    // so every path returns a text.
    case PointFileFormat::Custom: break;
    }
    return QStringLiteral("自定义格式");
}

// The save dialog's filter from the menu choice's "name(%s)|%s||" text: the part before the first '|'.
QString SaveFilter(const ondrava::PointSaveChoice& choice) {
    QString filter = QString::fromUtf8(choice.filter);
    // Cutting comes first, so only the \"%s\" in the name is left to fill: with the pattern
    // \"*.pt\", \"name(%s)|%s||\" becomes \"name(%s)\" and then \"name(*.pt)\". A text without a
    // bar is kept whole, because left() with -1 returns the full string.
    filter = filter.left(filter.indexOf(QLatin1Char('|')));
    return filter.replace(QStringLiteral("%s"), QString::fromUtf8(choice.pattern));
}

double EditNumber(const QLineEdit* edit) { return ondrava::ParseDoubleC(Utf8(edit->text())); }

// Sets no validator: the start line adds its own, while interval, tolerance and thickness can hold
// any text and are parsed as typed.
QLineEdit* NumberEdit(const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace

// A mode outside the range is pulled to the nearest one, -1 to 0 and 7 to 2. The project may be
// null, which counts as having no route; otherwise it is kept by pointer and has to outlive the
// dialog.
CDataImportDlg::CDataImportDlg(int mode, CRouteProject* project, std::vector<std::string> customFields,
                               QWidget* parent)
    : QDialog(parent), m_mode(std::clamp(mode, 0, 2)), m_project(project), m_customFields(std::move(customFields)) {
    setWindowTitle(QStringLiteral("文本数据格式转换"));

    m_path = new QLineEdit(this);
    m_browse = new QPushButton(QStringLiteral("浏览"), this);
    m_format = new QComboBox(this);
    // The combo's position differs from the enumeration in mode 2, where Custom sits at index 0,
    // so each item carries its format as data and Format() reads that instead of the index.
    for (PointFileFormat format : FormatsOfMode(m_mode))
        m_format->addItem(FormatLabel(format), static_cast<int>(format));
    m_output = new QComboBox(this);
    // Settings takes index 1 as chainage and offset and anything else as coordinates, so the order
    // of these two items matters.
    m_output->addItems({QStringLiteral("三维坐标"), QStringLiteral("偏距+高程")});
    m_separator = new QComboBox(this);
    m_separator->addItem(QStringLiteral("逗号"), QChar(','));
    m_separator->addItem(QStringLiteral("分号"), QChar(';'));
    m_separator->addItem(QStringLiteral("TAB"), QChar('\t'));
    m_separator->addItem(QStringLiteral("空格"), QChar(' '));
    m_method = new QComboBox(this);
    // The index is cast straight to ChainageMethod, both here and when methods are disabled. The
    // items must keep the order of that enumeration: index 2, for example, is InverseStakes.
    m_method->addItems({QStringLiteral("不使用断面"), QStringLiteral("根据属性定义"), QStringLiteral("反算计算桩号"),
                        QStringLiteral("反算自动划分桩号")});
    m_startLine = NumberEdit(QStringLiteral("1"), this);
    m_startLine->setValidator(new QIntValidator(0, 1000000, m_startLine));
    m_startLine->setMaximumWidth(100);
    m_interval = NumberEdit(QStringLiteral("20"), this);
    m_tolerance = NumberEdit(QStringLiteral("1.0"), this);

    m_columns = new CGridCtrl(this);
    m_columns->SetEditable(true);
    m_columns->setMinimumHeight(2 * CGridCtrl::kDefaultRowHeight + 6);
    m_columns->setMaximumHeight(2 * CGridCtrl::kDefaultRowHeight + 6);
    m_columns->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_columns->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets eventFilter see Tab before the grid handles it.
    m_columns->installEventFilter(this);

    m_sections = new QListWidget(this);
    m_sectionName = new QLineEdit(this);
    m_renameSection = new QPushButton(QStringLiteral("修改"), this);
    m_deleteSection = new QPushButton(QStringLiteral("删除"), this);
    m_points = new QTableWidget(this);
    m_points->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_points->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_points->verticalHeader()->hide();
    m_points->setTabKeyNavigation(false); // read-only: Tab goes on to the next control
    m_tunnelLayer = new QComboBox(this);
    // The index is stored as tunnelLayer, so the order must stay excavation 0, primary support 1,
    // secondary lining 2.
    m_tunnelLayer->addItems({QStringLiteral("开挖断面"), QStringLiteral("初支断面"), QStringLiteral("二衬断面")});
    m_thickness = NumberEdit(QStringLiteral("0"), this);
    // Enter in the controls that work on what was read, or only serve the saving, would fall
    // through to the default button and read the file again, dropping the renames and deletions
    // made since.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_sections, m_sectionName, m_points, m_output,
                                                           m_tunnelLayer, m_thickness})
        widget->installEventFilter(this);
    m_read = new QPushButton(QStringLiteral("导入"), this);
    m_save = new QPushButton(m_mode == 0 ? QStringLiteral("保存") : QStringLiteral("确定"), this);
    m_deleteRows = new QPushButton(QStringLiteral("删除"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("文本数据文件"), this));
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(m_browse);

    // The choices the modes share, and those of the full conversion (sections and output files).
    auto* formats = new QGridLayout;
    formats->addWidget(new QLabel(QStringLiteral("数据文件格式"), this), 0, 0);
    formats->addWidget(m_format, 0, 1);
    formats->addWidget(new QLabel(QStringLiteral("分隔符"), this), 0, 2);
    formats->addWidget(m_separator, 0, 3);
    formats->addWidget(new QLabel(QStringLiteral("起始行"), this), 0, 4);
    formats->addWidget(m_startLine, 0, 5);
    formats->setColumnStretch(6, 1);
    // A widget of its own rather than a bare layout: adding controls to its layout makes them its
    // children, so one setVisible call hides them together with their labels.
    auto* sectionChoices = new QWidget(this);
    auto* sectionGrid = new QGridLayout(sectionChoices);
    sectionGrid->setContentsMargins(0, 0, 0, 0);
    sectionGrid->addWidget(new QLabel(QStringLiteral("输出文件格式"), this), 0, 0);
    sectionGrid->addWidget(m_output, 0, 1);
    sectionGrid->addWidget(new QLabel(QStringLiteral("桩号确定方式"), this), 0, 2);
    sectionGrid->addWidget(m_method, 0, 3);
    sectionGrid->addWidget(new QLabel(QStringLiteral("间距"), this), 1, 0);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(m_interval, 1);
    intervalRow->addWidget(new QLabel(QStringLiteral("m"), this));
    sectionGrid->addLayout(intervalRow, 1, 1);
    sectionGrid->addWidget(new QLabel(QStringLiteral("桩号容许差±"), this), 1, 2);
    auto* toleranceRow = new QHBoxLayout;
    toleranceRow->addWidget(m_tolerance, 1);
    toleranceRow->addWidget(new QLabel(QStringLiteral("m"), this));
    sectionGrid->addLayout(toleranceRow, 1, 3);

    auto* sectionBox = new QGroupBox(QStringLiteral("断面列表"), this);
    auto* sectionLayout = new QVBoxLayout(sectionBox);
    sectionLayout->addWidget(m_sections, 1);
    sectionLayout->addWidget(m_sectionName);
    auto* sectionButtons = new QHBoxLayout;
    sectionButtons->addWidget(m_renameSection);
    sectionButtons->addWidget(m_deleteSection);
    sectionLayout->addLayout(sectionButtons);
    auto* pointBox = new QGroupBox(QStringLiteral("测点列表"), this);
    auto* pointLayout = new QVBoxLayout(pointBox);
    pointLayout->addWidget(m_points);
    auto* lists = new QHBoxLayout;
    lists->addWidget(sectionBox);
    lists->addWidget(pointBox, 3);

    auto* tunnel = new QWidget(this);
    auto* tunnelRow = new QHBoxLayout(tunnel);
    tunnelRow->setContentsMargins(0, 0, 0, 0);
    tunnelRow->addWidget(new QLabel(QStringLiteral("隧道计算"), this));
    tunnelRow->addWidget(m_tunnelLayer);
    tunnelRow->addWidget(new QLabel(QStringLiteral("层厚"), this));
    tunnelRow->addWidget(m_thickness);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(tunnel);
    buttons->addStretch(1);
    buttons->addWidget(m_read);
    buttons->addWidget(m_save);
    buttons->addWidget(m_deleteRows);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(formats);
    layout->addWidget(sectionChoices);
    layout->addWidget(m_columns);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    // Modes 1 and 2 give rows to the opener: no sections and no output files.
    sectionChoices->setVisible(m_mode == 0);
    sectionBox->setVisible(m_mode == 0);
    tunnel->setVisible(m_mode == 0);
    // Tab follows the layout, row by row.
    QWidget* const order[] = {m_path,      m_browse,   m_format,    m_separator,     m_startLine,     m_output,
                              m_method,    m_interval, m_tolerance, m_columns,       m_sections,      m_sectionName,
                              m_renameSection, m_deleteSection, m_points, m_tunnelLayer, m_thickness, m_read,
                              m_save,      m_deleteRows, cancel};
    // Each call puts the second widget right after the first, so the pairs have to be chained from
    // the front. A new control needs a place in the array as well as in the layout.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    m_read->setDefault(true);
    m_save->setEnabled(false);
    m_deleteRows->setEnabled(false);
    resize(900, 600);

    m_readSettings = Settings();
    // Run by hand because the signals are not connected yet: filling the combo already selected
    // its first format, but nothing has built the column grid for it.
    OnFormatChange();

    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_format, &QComboBox::currentIndexChanged, this, [this] { OnFormatChange(); });
    // Sections are made as the file is read: what was read by another method cannot be saved by this one.
    connect(m_method, &QComboBox::currentIndexChanged, this, [this] { ClearRead(); });
    connect(m_read, &QPushButton::clicked, this, [this] { OnRead(); });
    connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_deleteRows, &QPushButton::clicked, this, [this] { OnDeleteRows(); });
    connect(m_renameSection, &QPushButton::clicked, this, [this] { OnRenameSection(); });
    connect(m_deleteSection, &QPushButton::clicked, this, [this] { OnDeleteSection(); });
    connect(m_sections, &QListWidget::currentRowChanged, this, [this](int row) { OnSectionSelected(row); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returning true ends the key press here, so neither the widget nor the dialog's default button
// gets it. Everything not caught goes on to QDialog.
bool CDataImportDlg::eventFilter(QObject* watched, QEvent* event) {
    const bool keepsWhatWasRead = watched == m_sections || watched == m_sectionName || watched == m_points ||
                                  watched == m_output || watched == m_tunnelLayer || watched == m_thickness;
    if (keepsWhatWasRead && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad arrives with the keypad modifier, which is masked out so that
        // both Enter keys count as plain. Enter with Ctrl, Shift or Alt is not held back.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // In the name edit Enter renames, as "修改" does.
            if (watched == m_sectionName) OnRenameSection();
            return true;
        }
    }
    // The grid keeps Tab among its cells and stays at its edge; in a dialog Tab at the last column
    // (Shift+Tab at the first) goes on to the next control, so that the keyboard never gets stuck.
    if (watched == m_columns && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int column = m_columns->GetFocusCell().col;
        // Qt reports Shift+Tab as Key_Backtab with Shift still set, so Shift must not disqualify
        // the key; Ctrl+Tab and the like stay with the grid.
        const bool plain = (key->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier;
        // With five fields the grid has six columns, the first being the fixed title. Tab then
        // leaves from column 5 and Shift+Tab from column 1; in between the grid moves the cell
        // itself.
        if (plain && key->key() == Qt::Key_Tab && column >= m_columns->GetColumnCount() - 1) {
            focusNextChild();
            return true;
        }
        if (plain && key->key() == Qt::Key_Backtab && column <= m_columns->GetFixedColumnCount()) {
            focusPreviousChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

PointFileFormat CDataImportDlg::Format() const {
    return static_cast<PointFileFormat>(m_format->currentData().toInt());
}

// Takes a snapshot of what the controls show at this moment. OnRead keeps one for the data it
// reads, and SaveAs takes a second for the choices that may still change after reading.
ondrava::PointImportSettings CDataImportDlg::Settings() const {
    ondrava::PointImportSettings settings;
    settings.mode = m_mode;
    settings.format = Format();
    settings.output = m_mode == 0 && m_output->currentIndex() == 1 ? ondrava::PointOutputForm::ChainageOffset
                                                                   : ondrava::PointOutputForm::Coordinates;
    // Modes 1 and 2 hide the method combo, so its index is ignored there. The lower bound turns an
    // index of -1, an empty selection, into None.
    settings.method = m_mode == 0 ? static_cast<ChainageMethod>(std::max(0, m_method->currentIndex()))
                                  : ChainageMethod::None;
    settings.separator = static_cast<char>(m_separator->currentData().toChar().toLatin1());
    // The validator lets unfinished text stand in the edit, so the range is enforced once more
    // after parsing.
    settings.startLine = std::clamp(ondrava::ParseIntC(Utf8(m_startLine->text())), 0, 1000000);
    settings.interval = EditNumber(m_interval);
    // A tolerance typed as -1.5 counts as 1.5.
    settings.tolerance = std::fabs(EditNumber(m_tolerance));
    // Column 0 holds the row's title, so grid column c gives the file column of field c - 1. The
    // order of the result is that of m_fieldNames.
    for (int col = 1; col < m_columns->GetColumnCount(); ++col)
        settings.columns.push_back(ondrava::ParseIntC(Utf8(m_columns->GetItemText(1, col))));
    settings.tunnelLayer = std::max(0, m_tunnelLayer->currentIndex());
    settings.layerThickness = EditNumber(m_thickness);
    return settings;
}

// Rebuilds whatever depends on the format: field names, column numbers, method, output form and,
// at the end, the emptied lists. The names are set first because the point table takes its headers
// from them.
void CDataImportDlg::OnFormatChange() {
    const PointFileFormat format = Format();
    if (format == PointFileFormat::Custom) {
        m_fieldNames = m_customFields;
        // Names beyond the limit are dropped: of 23 given by the opener the first 20 stay.
        m_fieldNames.resize(std::min<std::size_t>(m_fieldNames.size(), ondrava::kMaxPointFields));
    } else {
        m_fieldNames = ondrava::PointFieldNames(format);
    }
    ondrava::PointImportSettings settings = Settings();
    // Replaces the column numbers Settings just read from the old grid by the format's defaults.
    // For Custom there are none, so the loop below appends 1, 2, 3 and so on, one per name.
    ondrava::SelectPointFormat(&settings, format);
    if (format == PointFileFormat::Custom)
        for (std::size_t f = 0; f < m_fieldNames.size(); ++f) settings.columns.push_back(static_cast<int>(f) + 1);

    // The offset formats carry their chainage: the method is the chainage field and the output the
    // chainage and offset; a coordinate format leaves the method to the user.
    const bool offsets = format == PointFileFormat::OffsetElevation || format == PointFileFormat::OffsetHeightDifference;
    // Once the constructor has connected the signals, a change here already runs ClearRead while
    // the grid still has the old columns. The call at the end of this method is what leaves the
    // right columns in m_readSettings.
    if (offsets) m_method->setCurrentIndex(static_cast<int>(ChainageMethod::ByAttribute));
    m_method->setEnabled(!offsets);
    m_output->setCurrentIndex(settings.output == ondrava::PointOutputForm::ChainageOffset ? 1 : 0);
    EnableChainageMethods();

    m_columns->SetRedraw(false);
    m_columns->DeleteAllItems();
    m_columns->SetRowCount(2);
    // One column more than there are fields, for the title of the row.
    m_columns->SetColumnCount(static_cast<int>(m_fieldNames.size()) + 1);
    m_columns->SetFixedRowCount(1);
    m_columns->SetFixedColumnCount(1);
    m_columns->SetItemText(1, 0, QStringLiteral("  对应列号"));
    m_columns->SetColumnWidth(0, 90);
    for (std::size_t f = 0; f < m_fieldNames.size(); ++f) {
        const int col = static_cast<int>(f) + 1;
        m_columns->SetItemText(0, col, FromUtf8(m_fieldNames[f]));
        // Indexes the columns by field, so the settings must hold at least one number for each
        // name; a format whose names and default columns differ in length would break this.
        m_columns->SetItemText(1, col, QString::number(settings.columns[f]));
        m_columns->SetColumnWidth(col, 90);
    }
    m_columns->SetRedraw(true);

    // What was read belongs to the former fields.
    ClearRead();
}

// Besides the data, the settings are taken anew, so that m_readSettings never describes a file
// read under the former format or method. Showing the empty list also disables saving and
// deleting.
void CDataImportDlg::ClearRead() {
    m_import = {};
    m_readSettings = Settings();
    ShowSections();
    ShowPoints(-1);
}

void CDataImportDlg::EnableChainageMethods() {
    // Methods a format or a missing route cannot serve are shown but cannot be chosen.
    auto* model = qobject_cast<QStandardItemModel*>(m_method->model());
    if (model == nullptr) return;
    const CRoute* route = m_project != nullptr ? m_project->GetCurrentRoute() : nullptr;
    const PointFileFormat format = Format();
    for (int i = 0; i < m_method->count(); ++i) {
        const bool available = ondrava::IsChainageMethodAvailable(static_cast<ChainageMethod>(i), format, route);
        if (QStandardItem* item = model->item(i)) item->setEnabled(available);
        // Disabling an item does not deselect it. If the inverse method at index 2 was chosen and
        // can no longer be served, the combo falls back to index 0, no sections.
        if (!available && m_method->currentIndex() == i) m_method->setCurrentIndex(0);
    }
}

void CDataImportDlg::OnBrowse() {
    ondrava::FileDialogRequest request;
    request.filter = QStringLiteral("Cass坐标文件(*.dat);;文本文件(*.txt);;逗号分隔文件(*.csv);;所有文件(*.*)");
    request.initialPath = m_path->text();
    const QString path = ondrava::AskFileName(request);
    // An empty path means the dialog was cancelled, and the path already entered stays.
    if (!path.isEmpty()) m_path->setText(path);
}

void CDataImportDlg::OnRead() {
    // Fixed before reading and kept with the data: a new interval or tolerance typed afterwards
    // has no effect on the sections until the file is read again.
    m_readSettings = Settings();
    // Emptied before the attempt, so a failed read leaves no points of the previous file under the
    // new settings.
    m_import = {};
    const CRoute* route = m_project != nullptr ? m_project->GetCurrentRoute() : nullptr;
    const QString path = m_path->text().trimmed();
    std::optional<ondrava::PointImport> import;
    if (!path.isEmpty()) {
        // Lives in a block of its own so that the wait cursor is gone before the failure message
        // appears.
        ondrava::WaitCursor wait;
        import = ondrava::ReadPointFile(Utf8(path), m_readSettings, route);
    }
    if (import) m_import = std::move(*import);
    ShowSections();
    ShowPoints(-1);
    // A file that cannot be read would leave an empty list without a word.
    if (!import) ondrava::ShowUtf8Message("不能打开指定文件.\n" + Utf8(path), MB_OK | MB_ICONEXCLAMATION);
}

void CDataImportDlg::ShowSections() {
    // Clearing and filling the list can change its current row, which would call OnSectionSelected
    // and redraw the points halfway through. Callers show the points themselves afterwards.
    const QSignalBlocker block(m_sections);
    m_sections->clear();
    for (const ondrava::PointSection& section : m_import.sections) m_sections->addItem(AnsiToQString(section.name));
    m_sectionName->clear();
}

// A negative section shows all rows read, another index the points of that section, and an index
// past the end an empty table. The value is remembered because OnDeleteRows needs to know what the
// table's row numbers refer to.
void CDataImportDlg::ShowPoints(int section) {
    m_shownSection = section;
    std::vector<std::vector<std::string>> rows;
    if (section < 0) {
        rows = m_import.rows;
    } else if (section < static_cast<int>(m_import.sections.size())) {
        const int count = static_cast<int>(m_import.sections[section].points.size());
        for (int p = 0; p < count; ++p) rows.push_back(ondrava::SectionPointFields(m_import, section, p));
    }
    // Removes items and headers but keeps the table's size, so the row and column counts are set
    // again below. The headers must follow the column count, as labels beyond it are not used.
    m_points->clear();
    m_points->setColumnCount(static_cast<int>(m_fieldNames.size()) + 1);
    QStringList headers{QString()};
    for (const std::string& name : m_fieldNames) headers << FromUtf8(name);
    m_points->setHorizontalHeaderLabels(headers);
    m_points->setColumnWidth(0, 50);
    m_points->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        // The number counts the rows of this table from 1, so it starts over in each section and
        // closes up after a deletion. The fields therefore begin in column 1.
        m_points->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        for (std::size_t f = 0; f < rows[r].size(); ++f)
            m_points->setItem(r, static_cast<int>(f) + 1, new QTableWidgetItem(AnsiToQString(rows[r][f])));
    }
    m_save->setEnabled(!rows.empty());
    m_deleteRows->setEnabled(!rows.empty());
}

void CDataImportDlg::OnSectionSelected(int section) {
    // The list reports -1 when it has no current row; the points shown then stay.
    if (section < 0 || section >= static_cast<int>(m_import.sections.size())) return;
    m_sectionName->setText(AnsiToQString(m_import.sections[section].name));
    ShowPoints(section);
}

void CDataImportDlg::OnDeleteRows() {
    std::vector<int> selected;
    // Table rows are used as data indexes without translation. This holds as long as the table is
    // not sorted, so turning on sorting would delete the wrong points.
    for (const QModelIndex& index : m_points->selectionModel()->selectedRows()) selected.push_back(index.row());
    if (selected.empty()) return;
    // With a section shown the numbers are positions within it, otherwise they index the whole row
    // list. Mixing the two up would remove unrelated points.
    if (m_shownSection >= 0)
        ondrava::DeleteSectionPoints(&m_import, m_shownSection, std::move(selected));
    else
        ondrava::DeletePointRows(&m_import, std::move(selected));
    ShowPoints(m_shownSection);
}

void CDataImportDlg::OnRenameSection() {
    const int section = m_sections->currentRow();
    // With no section selected the row is -1, which the rename refuses, so nothing changes.
    if (!ondrava::RenamePointSection(&m_import, section, QStringToAnsi(m_sectionName->text()))) return;
    // Read back instead of reusing the typed text, since the stored name may be shorter: seven
    // Chinese characters take 14 bytes in GBK, so six remain. Only this item is updated, which
    // keeps the selection and the points on show.
    const QString name = AnsiToQString(m_import.sections[section].name);
    m_sections->item(section)->setText(name);
    m_sectionName->setText(name);
}

void CDataImportDlg::OnDeleteSection() {
    const int section = m_sections->currentRow();
    if (!ondrava::DeletePointSection(&m_import, section)) return;
    // Indexes after the deleted section have moved down by one, so the list is refilled to keep
    // its rows in step with m_import.sections.
    ShowSections();
    // The list showed the deleted section's points: it shows every row again.
    ShowPoints(-1);
}

QMenu* CDataImportDlg::BuildSaveMenu() {
    auto* menu = new QMenu(QStringLiteral("保存格式"), this);
    const CRoute* route = m_project != nullptr ? m_project->GetCurrentRoute() : nullptr;
    for (const ondrava::PointSaveChoice& choice : ondrava::PointSaveChoices()) {
        QAction* action = menu->addAction(QString::fromUtf8(choice.label));
        action->setData(static_cast<int>(choice.kind));
        // Judged by the settings the data was read with, because they decide whether sections
        // exist; the route is the project's current one at the moment the menu opens.
        action->setEnabled(ondrava::IsPointSaveEnabled(choice.kind, m_readSettings, route));
    }
    return menu;
}

void CDataImportDlg::OnSave() {
    if (m_mode != 0) {
        // The rows are kept for the opener as well as put on the clipboard, and they include the
        // deletions made in the table.
        m_rows = m_import.rows;
        ondrava::SetClipboardText(AnsiToQString(ondrava::PointRowsText(m_rows)));
        accept();
        return;
    }
    // The menu has the dialog as parent and would otherwise pile up with each save until the
    // dialog closes. It has to live to the end of the method, as the chosen action belongs to it.
    std::unique_ptr<QMenu> menu(BuildSaveMenu());
    const QAction* chosen = menu->exec(m_save->mapToGlobal(QPoint(0, m_save->height())));
    // Closing the menu without a choice returns null, and nothing is saved.
    if (chosen != nullptr) SaveAs(static_cast<PointSaveKind>(chosen->data().toInt()));
}

void CDataImportDlg::SaveAs(PointSaveKind kind) {
    // Uses the kind as an index, so the array of choices must stay in the order of PointSaveKind.
    const ondrava::PointSaveChoice& choice = ondrava::PointSaveChoices()[static_cast<int>(kind)];
    // Rows a chainage method gave no section are in no file of the sections: the user hears of
    // them before choosing a file, and nothing is asked for when no row is left to write.
    if (ondrava::PointSaveWritesSections(kind, m_readSettings)) {
        if (!ondrava::HasSectionPoints(m_import)) {
            ondrava::ShowUtf8Message(ondrava::NothingInSectionsMessage(m_import), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (ondrava::RowsOutsideSections(m_import) > 0 &&
            ondrava::ShowUtf8Message(ondrava::RowsOutsideSectionsMessage(m_import) + "\n是否继续保存?",
                                     MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    ondrava::FileDialogRequest request;
    request.save = true;
    request.filter = SaveFilter(choice);
    // A point file's name gets ".pt": the dialog adds it first, so that it asks before replacing
    // the file that is written, not one of the name typed.
    if (kind == PointSaveKind::Points) request.defaultSuffix = QStringLiteral("pt");
    const QString path = ondrava::AskFileName(request);
    if (path.isEmpty()) return;
    // What was read decides the sections; the output form and the tunnel layer are the ones shown now.
    ondrava::PointImportSettings settings = m_readSettings;
    const ondrava::PointImportSettings shown = Settings();
    settings.output = shown.output;
    settings.tunnelLayer = shown.tunnelLayer;
    settings.layerThickness = shown.layerThickness;
    ondrava::PointSaveResult result;
    {
        ondrava::WaitCursor wait;
        result = ondrava::SaveImportedPoints(kind, m_import, settings, m_project, Utf8(path));
    }
    // The message comes from the writer in both cases; the result only picks the icon. The dialog
    // stays open, so the same points can be saved in another format.
    ondrava::ShowUtf8Message(result.message, result.written ? MB_OK | MB_ICONINFORMATION : MB_OK | MB_ICONEXCLAMATION);
}
