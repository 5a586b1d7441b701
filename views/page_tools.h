#pragma once
// The tool dialogs the grid view's page tools open, as the view uses them: what each is given, and
// what it hands back on OK. The dialogs live with the survey calculation tools; each is reached here
// through a factory that the program installs (tests install scripted ones). A page tool whose
// dialog has no factory shows disabled.
//
//   curve decomposition (32906)       IOvateDialog      rows on the clipboard
//   switchback decomposition (32915)  IRoundCalcDlg     rows on the clipboard
//   insert elements (32948)           IPlaneDlg         intersection points
//   automatic superelevation (32993)  ISlopeAutoDlg     plates, change form and result rows
//   stake list (32975)                IRouteMileageDlg  (chainage, offset) pairs

#include "model/records.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class COndravaPcDoc;
class CRoute;
class QWidget;

namespace ondrava {

// The curve values of an intersection point as the JD page's columns 4 to 8 hold them.
struct JdCurveValues {
    double spiralIn = 0.0;    // column 4
    double radius = 0.0;      // column 5
    double spiralOut = 0.0;   // column 6
    double startRadius = 0.0; // column 7: the spiral in starts here (0: from the tangent)
    double endRadius = 0.0;   // column 8: the spiral out ends here
};

// One intersection point of the JD page as its cells read.
struct JdRowValues {
    QString name;
    double x = 0.0;
    double y = 0.0;
    JdCurveValues curve;
};

// Ordinary-curve decomposition (dialog 358), made with the document.
class IOvateDialog {
public:
    // Three or four consecutive points; the curve of the second (the middle one), and with four
    // points that of the third as well (its radius, spiral out and end radius count).
    struct Input {
        int count = 3;
        std::array<double, 4> x{};
        std::array<double, 4> y{};
        JdCurveValues middle;
        JdCurveValues third;
    };
    // The rows are pasted from this column: X, Y and the curve values, no name.
    static constexpr int kFirstColumn = 2;

    virtual ~IOvateDialog() = default;
    // Modal; true on OK, when the clipboard holds the rows that replace the middle point, one per
    // line with TAB between cells (with three points: that point and the one inserted after it).
    virtual bool Run(const Input& input) = 0;
};

// Switchback-curve decomposition (dialog 365), made with the document.
class IRoundCalcDlg {
public:
    // The rows are pasted from this column: name, X, Y and the curve values.
    static constexpr int kFirstColumn = 1;

    virtual ~IRoundCalcDlg() = default;
    // The three consecutive points; true on OK, when the clipboard holds the rows for the middle point
    // and the one inserted after it, as IOvateDialog puts them.
    virtual bool Run(const std::array<JdRowValues, 3>& points) = 0;
};

// Element insertion at an intersection point (dialog 372).
class IPlaneDlg {
public:
    struct Input {
        double chainage = 0.0; // of the point's curve start
        double azimuth = 0.0;  // of the tangent there, degrees
        double x = 0.0;
        double y = 0.0;
        const CRoute* route = nullptr;
        std::vector<BREAK_CHAIN> breakChains; // a copy of the route's
    };

    virtual ~IPlaneDlg() = default;
    // The points to insert after the selected one, in order; nothing on Cancel.
    virtual std::optional<std::vector<JD_POINT>> Run(const Input& input) = 0;
};

// Automatic superelevation (dialog 389), made with the document (it lists the current route's plates).
class ISlopeAutoDlg {
public:
    // One row of the dialog's result grid (its columns 1 to 3, from row 1), as texts.
    struct Row {
        QString chainage;
        QString leftCrossfall;
        QString rightCrossfall;
    };
    struct Result {
        int leftPlate = 0;  // ordinal among the left plates, from the centre
        int rightPlate = 0; // ordinal among the right plates
        int changeForm = 0; // index into the slope page's transition list
        std::vector<Row> rows;
    };

    virtual ~ISlopeAutoDlg() = default;
    virtual std::optional<Result> Run() = 0;
};

// Stake-list generation (dialog 378).
class IRouteMileageDlg {
public:
    static constexpr double kDefaultInterval = 20.0;

    virtual ~IRouteMileageDlg() = default;
    // Starts with the interval given; on OK the stakes as consecutive (chainage, offset) pairs, as
    // the forward computation's list holds them.
    virtual std::optional<std::vector<double>> Run(double interval) = 0;
};

// A factory per dialog: makes the dialog for the document, its parent the view.
template <typename Dialog>
using PageToolFactory = std::function<std::unique_ptr<Dialog>(COndravaPcDoc& doc, QWidget* parent)>;

template <typename Dialog> PageToolFactory<Dialog>& PageToolFactorySlot() {
    static PageToolFactory<Dialog> factory;
    return factory;
}

// Installs the factory of a dialog and returns the one it replaces; an empty one uninstalls it.
template <typename Dialog> PageToolFactory<Dialog> InstallPageTool(PageToolFactory<Dialog> factory) {
    PageToolFactory<Dialog> previous = std::move(PageToolFactorySlot<Dialog>());
    PageToolFactorySlot<Dialog>() = std::move(factory);
    return previous;
}

// The dialog, or null when no factory is installed (or it made none).
template <typename Dialog> std::unique_ptr<Dialog> MakePageTool(COndravaPcDoc& doc, QWidget* parent) {
    const PageToolFactory<Dialog>& factory = PageToolFactorySlot<Dialog>();
    return factory ? factory(doc, parent) : nullptr;
}

// Whether the page tool of a command (32906, 32915, 32948, 32993, 32975) has its dialog; false for
// any other command.
bool PageToolInstalled(int command);

} // namespace ondrava
