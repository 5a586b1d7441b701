#pragma once
// "增加断面": the dialog that adds a section, by its chainage, to the measured cross-section file or
// to the tunnel measured-section file of the document. It checks the chainage against the current
// route, the tunnel range and the sections already held before it closes; the caller adds the
// section.
//
// The caller sets the members before DoModal: for measured cross sections m_bDisableLayer (thickness
// and layer stay disabled); for tunnel sections the layer and thickness of the file's first section
// when it has one (the layer is then fixed), else m_nLayer -1 and the user chooses. On OK the members
// hold what the dialog shows: the chainage, the thickness (read without regard to the locale) and the
// layer (-1 when none is checked).
//
// OK refuses, with a message and the typed text selected for retyping, a text that is no station or
// number (CRoute::ReadStation), a chainage before the route's start or past its end, one outside
// every tunnel on the tunnel pages, and one within 0.001 of a section already held; on the tunnel
// pages also a section without a layer, which could show no design contour and no break. An empty chainage, a thickness that is no number, or no document or
// current route leave the dialog open without a word. Enter in the chainage, the thickness and the
// layer buttons moves on to the next control.

#include "platform/docview/modal_dialog.h"

class COndravaPcDoc;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CSectionDlg : public CModalDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 384;
    static constexpr int kChainageEditId = 1085;
    static constexpr int kThicknessEditId = 1089;
    static constexpr int kFirstLayerButtonId = 1091; // 1091 "开挖", 1092 "初支", 1093 "二衬"
    static constexpr int kLayerCount = 3;
    // Control ids are also the controls' object names; the buttons are "1" (确定) and "2" (取消).

    explicit CSectionDlg(COndravaPcDoc* document, QWidget* parent = nullptr);
    ~CSectionDlg() override;

    // The members into the controls, and the enabling the members call for.
    void InitDialog() override;

    QLineEdit* ChainageEdit() const { return chainage_; }
    QLineEdit* ThicknessEdit() const { return thickness_; }
    // Layer 0 to 2; null for any other.
    QRadioButton* LayerButton(int layer) const;
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    COndravaPcDoc* m_pDoc = nullptr;
    double m_dChainage = 0.0;       // the accepted chainage
    double m_dThickness = 0.0;      // structure layer thickness (1089)
    int m_nLayer = -1;              // 0 excavation, 1 primary support, 2 lining; -1 none preset
    bool m_bDisableLayer = false;   // set by the caller for measured cross sections

public slots:
    void OnOK();

private:
    // Reads thickness and layer back from the controls; false when the thickness is no number.
    bool ReadControls(double* thickness, int* layer) const;
    // The refused chainage selected for retyping, with the message.
    void Refuse(const char* message);

    QLineEdit* chainage_;
    QLineEdit* thickness_;
    QRadioButton* layers_[kLayerCount];
    QPushButton* ok_;
    QPushButton* cancel_;
};
