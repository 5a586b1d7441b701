#pragma once
// "增加断面": the dialog that adds a section, by its chainage, to the measured cross-section file or
// to the tunnel measured-section file of the document. It checks the chainage against the current
// route, the tunnel range and the sections already held before it closes; the caller adds the
// section.

#include <QDialog>

class COndravaPcDoc;

class CSectionDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 384;
    static constexpr int kChainageEditId = 1085;
    static constexpr int kThicknessEditId = 1089;
    static constexpr int kFirstLayerButtonId = 1091; // 1091 "开挖", 1092 "初支", 1093 "二衬"

    explicit CSectionDlg(COndravaPcDoc* document, QWidget* parent = nullptr);
    ~CSectionDlg() override;

    COndravaPcDoc* m_pDoc = nullptr;
    double m_dChainage = 0.0;       // the accepted chainage
    double m_dThickness = 0.0;      // structure layer thickness (1089)
    int m_nLayer = -1;              // 0 excavation, 1 primary support, 2 lining; -1 none preset
    bool m_bDisableLayer = false;   // set by the caller for measured cross sections
};
