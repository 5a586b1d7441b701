/*
 * Runs a small form that moves one route out of or into a project. The chosen format decides which
 * content boxes are ticked and open, through ContentsForFormat, and the boxes and radio buttons
 * are read back when a button is pressed. Export turns the current route into text and writes it
 * under a target built from the chosen folder and the route's name. Import works the other way:
 * path, name check, file text, a new route filled from that text, then insertion into the project,
 * so a failure at an earlier step ends before the route list is touched.
 */
#include "files/ui/route_emport_dlg.h"

#include "model/route.h"
#include "model/route_project.h"
#include "platform/docview/file_dialog.h"
#include "platform/message_sink.h"
#include "platform/ui/wait_cursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

using ondrava::ExchangeContents;
using ondrava::RouteExchangeFormat;

namespace {

const QString kFolderCaption = QStringLiteral("请选择文件存放位置");

// The length is passed along with the pointer, so the copy does not depend on a terminating zero.
std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

CRouteEmportDlg::CRouteEmportDlg(CRouteProject* project, bool readOnly, std::function<void()> markModified,
                                 QWidget* parent)
    : QDialog(parent), m_project(project), m_readOnly(readOnly), m_markModified(std::move(markModified)) {
    setWindowTitle(QStringLiteral("路线数据交换"));

    // The item order is part of the logic, because Format() casts the index straight to
    // RouteExchangeFormat. A new or moved entry needs the same place in the enum.
    m_format = new QComboBox(this);
    m_format->addItems({QStringLiteral("Ondrava交换数据"), QStringLiteral("中海达Hi-Survey Road"),
                        QStringLiteral("测量员数据")});
    m_format->setCurrentIndex(0);

    m_jd = new QRadioButton(QStringLiteral("交点法"), this);
    m_element = new QRadioButton(QStringLiteral("线元法"), this);
    m_crossSections = new QCheckBox(QStringLiteral("横断面(超高、加宽)"), this);
    m_sideSlopes = new QCheckBox(QStringLiteral("边坡"), this);
    m_structures = new QCheckBox(QStringLiteral("构筑物"), this);
    m_bridges = new QCheckBox(QStringLiteral("桥梁"), this);
    m_tunnels = new QCheckBox(QStringLiteral("隧道"), this);
    m_import = new QPushButton(QStringLiteral("导入"), this);
    m_export = new QPushButton(QStringLiteral("导出"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);

    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(new QLabel(QStringLiteral("数据类型"), this));
    formatRow->addWidget(m_format, 1);

    auto* contents = new QGroupBox(QStringLiteral("数据内容"), this);
    auto* grid = new QGridLayout(contents);
    // Adding the radio buttons to this grid makes the group box their common parent, and Qt keeps
    // radio buttons with one parent mutually exclusive. OnExport relies on that when it asks
    // m_element alone.
    grid->addWidget(m_jd, 0, 0);
    grid->addWidget(m_element, 0, 1);
    grid->addWidget(m_crossSections, 1, 0, 1, 2);
    grid->addWidget(m_sideSlopes, 2, 0);
    grid->addWidget(m_structures, 2, 1);
    grid->addWidget(m_bridges, 3, 0);
    grid->addWidget(m_tunnels, 3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_import);
    buttons->addWidget(m_export);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(formatRow);
    layout->addWidget(contents);
    layout->addLayout(buttons);

    // The form follows the current route; a route entered as elements has no intersection points to
    // export, so its form is fixed. Without a current route there is nothing to export.
    const CRoute* route = m_project != nullptr ? m_project->GetCurrentRoute() : nullptr;
    // With alignmentMethod 0 the intersection form is ticked and both radio buttons stay open;
    // with 1 the element form is ticked and both are locked. With no route the intersection form
    // is ticked and both are locked.
    const bool elements = route != nullptr && route->alignmentMethod != 0;
    (elements ? m_element : m_jd)->setChecked(true);
    m_jd->setEnabled(route != nullptr && !elements);
    m_element->setEnabled(route != nullptr && !elements);
    // The import button is left enabled, since an import needs a project but no current route.
    m_export->setEnabled(route != nullptr);
    ShowContents(ondrava::ContentsForFormat(RouteExchangeFormat::kJson, ExchangeContents{}));

    // Connected last: filling the empty combo box already changes its index, and OnFormatChange
    // would then reach check boxes that do not exist yet.
    connect(m_format, &QComboBox::currentIndexChanged, this, [this] { OnFormatChange(); });
    connect(m_import, &QPushButton::clicked, this, [this] { OnImport(); });
    connect(m_export, &QPushButton::clicked, this, [this] { OnExport(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

RouteExchangeFormat CRouteEmportDlg::Format() const {
    // An empty selection has index -1, which max turns into 0, the first entry.
    return static_cast<RouteExchangeFormat>(std::max(0, m_format->currentIndex()));
}

ExchangeContents CRouteEmportDlg::Contents() const {
    ExchangeContents contents;
    contents.crossSections = m_crossSections->isChecked();
    contents.sideSlopes = m_sideSlopes->isChecked();
    contents.structures = m_structures->isChecked();
    contents.bridges = m_bridges->isChecked();
    contents.tunnels = m_tunnels->isChecked();
    contents.sideSlopesEnabled = m_sideSlopes->isEnabled();
    contents.structuresEnabled = m_structures->isEnabled();
    contents.bridgesEnabled = m_bridges->isEnabled();
    contents.tunnelsEnabled = m_tunnels->isEnabled();
    return contents;
}

// The cross-section box has no enabled flag in ExchangeContents, so it stays open in every format.
void CRouteEmportDlg::ShowContents(const ExchangeContents& contents) {
    m_crossSections->setChecked(contents.crossSections);
    m_sideSlopes->setChecked(contents.sideSlopes);
    m_structures->setChecked(contents.structures);
    m_bridges->setChecked(contents.bridges);
    m_tunnels->setChecked(contents.tunnels);
    m_sideSlopes->setEnabled(contents.sideSlopesEnabled);
    m_structures->setEnabled(contents.structuresEnabled);
    m_bridges->setEnabled(contents.bridgesEnabled);
    m_tunnels->setEnabled(contents.tunnelsEnabled);
}

void CRouteEmportDlg::OnFormatChange() {
    // The present ticks and enabled states go in along with the new format, so the result can
    // depend on what was shown before the switch.
    ShowContents(ondrava::ContentsForFormat(Format(), Contents()));
}

void CRouteEmportDlg::OnExport() {
    const CRoute* route = m_project != nullptr ? m_project->GetCurrentRoute() : nullptr;
    if (route == nullptr) return;
    const QString folder = ondrava::AskFolderName(kFolderCaption);
    if (folder.isEmpty()) return;
    const RouteExchangeFormat format = Format();
    const std::string target = ondrava::ExportTarget(Utf8(folder), route->name, format);
    const bool elements = m_element->isChecked();
    const ExchangeContents c = Contents();

    if (format == RouteExchangeFormat::kTextFolder) {
        ondrava::TextFolderTexts texts;
        {
            // The inner block ends the wait cursor before writing starts. Of the content boxes,
            // this format takes just the cross sections.
            ondrava::WaitCursor wait;
            texts = route->WriteTextFolder(elements, c.crossSections);
        }
        ondrava::WriteTextFolderExport(target, texts);
        return;
    }
    if (!ondrava::ConfirmOverwrite(target)) return;
    std::string json;
    {
        ondrava::WaitCursor wait;
        // The text folder has returned above, so 0 here means kJson and 1 means kRoad2.
        json = route->WriteJson(format == RouteExchangeFormat::kRoad2 ? 1 : 0, elements, c.crossSections,
                                c.sideSlopes, c.structures, c.bridges, c.tunnels);
    }
    ondrava::WriteJsonExport(target, json);
}

void CRouteEmportDlg::OnImport() {
    if (m_project == nullptr) return;
    if (m_readOnly) {
        ondrava::ShowUtf8Message("设计文件只读。\n不能导入文件.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const RouteExchangeFormat format = Format();
    QString path;
    if (format == RouteExchangeFormat::kTextFolder) {
        path = ondrava::AskFolderName(kFolderCaption);
    } else {
        ondrava::FileDialogRequest request;
        request.filter = format == RouteExchangeFormat::kJson ? QStringLiteral("Ondrava数据文件(*.json)")
                                                              : QStringLiteral("中海达Hi-Survey Road文件(*.road2)");
        path = ondrava::AskFileName(request);
    }
    if (path.isEmpty()) return;
    const std::string utf8Path = Utf8(path);
    // The name comes from the path alone, so a refused name ends the import before any file is
    // read.
    const std::string name = ondrava::ImportedRouteName(utf8Path, format);
    if (!ondrava::ImportNameIsFree(*m_project, name)) return;

    // The texts are gathered before the route is made: a file that cannot be read has told the user
    // already and leaves the project as it was.
    std::optional<std::string> json;
    // Past the branches below exactly one of the two optionals is set, and the choice of reader
    // further down depends on it.
    std::optional<ondrava::TextFolderTexts> texts;
    if (format == RouteExchangeFormat::kTextFolder) {
        texts = ondrava::ReadTextFolderFiles(utf8Path);
        if (!texts) return;
    } else {
        json = ondrava::ReadJsonImportText(utf8Path);
        if (!json) return;
    }

    // The nothrow form gives null when memory runs out, which the next line tests. Until the
    // insertion succeeds the unique_ptr owns the route, so each early return destroys it.
    std::unique_ptr<CRoute> route(new (std::nothrow) CRoute(name.c_str(), m_project));
    if (route == nullptr) return;
    const ExchangeContents c = Contents();
    int read = 0;
    {
        ondrava::WaitCursor wait;
        read = texts ? route->ReadTextFolder(*texts, c.crossSections)
                     : route->ReadJson(*json, c.crossSections, c.sideSlopes, c.structures, c.bridges, c.tunnels);
    }
    // Any result other than 1 counts as a failed read, including the initial 0.
    if (read != 1) {
        ondrava::ShowUtf8Message("文件格式错误.");
        return;
    }
    const int index = m_project->Routes().InsertAt(-1, route.get());
    if (index < 0) return;
    // Ownership is given up only after a valid index came back. Releasing earlier would leak the
    // route on a failed insertion; not releasing would destroy a route the project still lists.
    route.release();
    m_project->currentRoute = index;
    // The callback may be empty, and calling an empty std::function throws. It runs after the
    // imported route has become the current one.
    if (m_markModified) m_markModified();
    ondrava::ShowUtf8Message("路线数据导入成功.\n" + utf8Path, MB_OK | MB_ICONINFORMATION);
    accept();
}
