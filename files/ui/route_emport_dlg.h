#pragma once
// The route exchange dialog "路线数据交换": exports the project's current route, or imports a route
// into the project, as the program's own JSON, a Hi-Survey Road ".road2" file or a folder of six
// text files. Files and folders are asked for through the file-dialog seam, every message goes
// through the message sink. The dialog stays open after an export and closes with OK after an import.

#include "files/route_exchange.h"

#include <QDialog>

#include <functional>

class CRouteProject;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

class CRouteEmportDlg : public QDialog {
    Q_OBJECT
public:
    // `project` may be null (the buttons then do nothing). A read-only project refuses imports;
    // `markModified` is called when an import changed the project.
    CRouteEmportDlg(CRouteProject* project, bool readOnly, std::function<void()> markModified,
                    QWidget* parent = nullptr);

    // The controls, for whoever drives the dialog without a user.
    QComboBox* FormatCombo() const { return m_format; }
    QRadioButton* JdRadio() const { return m_jd; }
    QRadioButton* ElementRadio() const { return m_element; }
    QCheckBox* CrossSectionsBox() const { return m_crossSections; }
    QCheckBox* SideSlopesBox() const { return m_sideSlopes; }
    QCheckBox* StructuresBox() const { return m_structures; }
    QCheckBox* BridgesBox() const { return m_bridges; }
    QCheckBox* TunnelsBox() const { return m_tunnels; }
    QPushButton* ImportButton() const { return m_import; }
    QPushButton* ExportButton() const { return m_export; }

    void OnImport();
    void OnExport();
    void OnFormatChange();

private:
    ondrava::RouteExchangeFormat Format() const;
    ondrava::ExchangeContents Contents() const;
    void ShowContents(const ondrava::ExchangeContents& contents);

    CRouteProject* m_project;
    bool m_readOnly;
    std::function<void()> m_markModified;

    QComboBox* m_format = nullptr;
    QRadioButton* m_jd = nullptr;
    QRadioButton* m_element = nullptr;
    QCheckBox* m_crossSections = nullptr;
    QCheckBox* m_sideSlopes = nullptr;
    QCheckBox* m_structures = nullptr;
    QCheckBox* m_bridges = nullptr;
    QCheckBox* m_tunnels = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_export = nullptr;
};
