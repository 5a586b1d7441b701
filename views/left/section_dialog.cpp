/*
 * Runs the modal form that asks for a new section's chainage, structure layer thickness and layer.
 * InitDialog copies the caller's members into the controls, and OnOK copies them back through
 * ReadControls. OnOK then checks the chainage from the cheapest test to the most specific:
 * readable text, route range, tunnel, duplicates, and last the layer. A refused chainage goes
 * through Refuse and leaves the dialog open, so accept is reached only when every check has
 * passed. The document is only read here; the caller must add the section from the members
 * afterwards.
 */
#include "views/left/section_dialog.h"

#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "files/section_file.h"
#include "model/geometry.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/ui/enter_as_tab.h"
#include "platform/ui/text_utilities_qt.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <string>

namespace {

// A decimal number as the thickness is read back (partial forms stay typable).
const QRegularExpression kNumberPattern(QStringLiteral(R"(\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*)"));

// Decides which section file OnOK searches for duplicates and whether its tunnel and layer checks
// run at all. Any other page kind is handled as measured cross sections.
bool IsTunnelPage(int dataKind) {
    return dataKind == DK_TUNNEL_SECTIONS || dataKind == DK_TUNNEL_MEASURED;
}

// Checks one button of the radio group, or none for a layer outside it. An auto-exclusive button keeps
// its check against setChecked(false) alone.
void CheckLayer(QRadioButton* const (&buttons)[CSectionDlg::kLayerCount], int layer) {
    for (int i = 0; i < CSectionDlg::kLayerCount; ++i) {
        buttons[i]->setAutoExclusive(false);
        buttons[i]->setChecked(i == layer);
    }
    // Exclusivity comes back only after all three checks are set, so that layer -1 can leave every
    // button clear and the user's first click still behaves as in a normal group.
    for (QRadioButton* button : buttons) button->setAutoExclusive(true);
}

// Whether a section of the list lies within the length tolerance of the chainage.
template <typename Sections> bool HoldsChainage(const Sections& sections, double chainage) {
    // The comparison is strict and works in both directions: with a tolerance of 0.001, a section
    // at 100 blocks 100.0005 but not 100.002. An empty list holds nothing.
    for (const auto& section : sections)
        if (std::fabs(section.chainage - chainage) < ondrava::kLengthTolerance) return true;
    return false;
}

} // namespace

CSectionDlg::CSectionDlg(COndravaPcDoc* document, QWidget* parent) : CModalDialog(parent), m_pDoc(document) {
    setWindowTitle(QStringLiteral("增加断面"));
    setObjectName(QString::number(kDialogId));

    chainage_ = new QLineEdit(this);
    chainage_->setObjectName(QString::number(kChainageEditId));
    thickness_ = new QLineEdit(this);
    thickness_->setObjectName(QString::number(kThicknessEditId));
    thickness_->setValidator(new QRegularExpressionValidator(kNumberPattern, thickness_));
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("断面桩号"), this), 0, 0);
    fields->addWidget(chainage_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("结构层厚"), this), 1, 0);
    fields->addWidget(thickness_, 1, 1);

    auto* layerBox = new QGroupBox(this);
    auto* layerRow = new QHBoxLayout(layerBox);
    const char* const names[kLayerCount] = {"开挖", "初支", "二衬"};
    for (int i = 0; i < kLayerCount; ++i) {
        // The buttons share layerBox as parent, which is what makes Qt treat them as one
        // auto-exclusive group.
        layers_[i] = new QRadioButton(QString::fromUtf8(names[i]), layerBox);
        layers_[i]->setObjectName(QString::number(kFirstLayerButtonId + i));
        layerRow->addWidget(layers_[i]);
    }

    QDialogButtonBox* buttons = MakeOkCancelRow(ok_, cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(layerBox);
    layout->addWidget(buttons);

    setTabOrder(chainage_, thickness_);
    setTabOrder(thickness_, layers_[0]);
    ondrava::CEnterAsTab::Install(this, {chainage_, thickness_, layers_[0], layers_[1], layers_[2]});

    // The button leads to OnOK and not straight to accept, since accept would close the dialog
    // unchecked.
    connect(ok_, &QPushButton::clicked, this, &CSectionDlg::OnOK);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

CSectionDlg::~CSectionDlg() = default;

QRadioButton* CSectionDlg::LayerButton(int layer) const {
    return layer >= 0 && layer < kLayerCount ? layers_[layer] : nullptr;
}

void CSectionDlg::InitDialog() {
    // Written and read back in the C number format, so a thickness such as 0.25 keeps its decimal
    // point whatever the system locale is.
    thickness_->setText(QString::fromStdString(ondrava::FormatShownC("%.15g", m_dThickness)));
    CheckLayer(layers_, m_nLayer);
    // A preset layer of 0 to 2 locks the radio buttons but leaves the thickness editable;
    // m_bDisableLayer locks both.
    const bool layerFree = m_nLayer < 0 || m_nLayer >= kLayerCount;
    thickness_->setEnabled(!m_bDisableLayer);
    for (QRadioButton* button : layers_) button->setEnabled(!m_bDisableLayer && layerFree);
    chainage_->setFocus();
}

bool CSectionDlg::ReadControls(double* thickness, int* layer) const {
    // Parsed before either output is written, so a failed read leaves the caller's members as they
    // were.
    const std::optional<double> value = ondrava::ParseWholeNumberC(thickness_->text().toStdString());
    if (!value) return false;
    *thickness = *value;
    *layer = -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (layers_[i]->isChecked()) *layer = i;
    return true;
}

void CSectionDlg::Refuse(const char* message) {
    ondrava::ShowUtf8Message(message, MB_OK);
    chainage_->selectAll();
    chainage_->setFocus();
}

void CSectionDlg::OnOK() {
    if (m_pDoc == nullptr) return;
    // Thickness and layer are stored as soon as they can be read, even if the chainage is refused
    // later; m_dChainage alone waits for the final acceptance.
    if (!ReadControls(&m_dThickness, &m_nLayer)) {
        thickness_->selectAll();
        thickness_->setFocus();
        return;
    }
    const CRoute* route = m_pDoc->m_project.GetCurrentRoute();
    if (route == nullptr) return;

    const QString text = chainage_->text();
    if (text.trimmed().isEmpty()) return;
    chainage_->selectAll();
    chainage_->setFocus();
    // Only a station or a plain number: read as atof reads it, "1,5" or "DK1+200" on a "K" route
    // would put the section at 1 or at 0.
    const std::optional<double> typed = route->ReadStation(QStringToAnsi(text));
    if (!typed) {
        Refuse("请输入桩号或数字(如K1+234.5)");
        return;
    }
    const double chainage = *typed;

    // Both ends of the route are allowed: on a route from 0 to 1000, a section at 1000 passes and
    // one at 1000.5 is refused.
    if (chainage < route->GetStartChainage() || chainage > route->GetEndChainage()) {
        Refuse("断面桩号超出路线的范围.");
        return;
    }
    const bool tunnelPage = IsTunnelPage(m_pDoc->m_nDataKind);
    if (tunnelPage && route->FindTunnelByChainage(chainage) < 0) {
        Refuse("断面桩号未在隧道的范围.");
        return;
    }
    // Only the file belonging to the current page is searched, so a chainage may occur in both the
    // cross-section file and the tunnel file.
    const bool exists = tunnelPage ? HoldsChainage(m_pDoc->m_tunnelSectionFile.Sections(), chainage)
                                   : HoldsChainage(m_pDoc->m_sectionFile.Sections(), chainage);
    if (exists) {
        Refuse("断面桩号已存在.");
        return;
    }
    // A tunnel section measured against no layer has no design contour to break against.
    if (tunnelPage && m_nLayer < 0) {
        ondrava::ShowUtf8Message("请选择结构层.", MB_OK);
        layers_[0]->setFocus();
        return;
    }
    m_dChainage = chainage;
    accept();
}
