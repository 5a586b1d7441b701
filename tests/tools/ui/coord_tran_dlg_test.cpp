// The transform-parameter dialog: the four-parameter report of a fixture made from known parameters,
// byte for byte; the seven parameters recovered from points made with them; the point counts and
// badly placed points refused with their messages; checked rows that cannot be converted named
// instead of a result; number cells; results cleared when their input changes; rows left out get
// empty residual cells; adding, deleting and retitling.

#include "tools/ui/coord_tran_dlg.h"

#include "model/geometry.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "platform/ui/grid_ctrl.h"
#include "tests/support/message_recorder.h"
#include "tools/geodesy.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

struct Row {
    const char* name;
    bool checked;
    const char* source[3];
    const char* target[3];
};

struct Dialog {
    CCoordTranDlg dialog;
    Dialog() {
        dialog.OnInitDialog();
        dialog.show();
    }
    CGridCtrl& Grid() { return *dialog.Grid(); }
    void Add(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            dialog.AddButton()->click();
            const int r = Grid().GetRowCount() - 1;
            Grid().SetItemText(r, CCoordTranDlg::kNameColumn, QString::fromUtf8(row.name));
            Grid().SetCheck(r, CCoordTranDlg::kNameColumn, row.checked);
            for (int i = 0; i < 3; ++i) {
                Grid().SetItemText(r, CCoordTranDlg::kSourceColumn + i, QString::fromUtf8(row.source[i]));
                Grid().SetItemText(r, CCoordTranDlg::kTargetColumn + i, QString::fromUtf8(row.target[i]));
            }
        }
    }
    QString Residuals(int row) {
        return Grid().GetItemText(row, CCoordTranDlg::kHorizontalResidualColumn) + QLatin1Char('|') +
               Grid().GetItemText(row, CCoordTranDlg::kVerticalResidualColumn);
    }
};

// Made by hand from a shift of (1000, -500), a turn of 90 degrees, a scale of 1.00001, and heights
// with a fixed difference of 1.5 and slopes a1 = 0.0001, a2 = -0.0002 about the mean source point
// (200, 300): x' = -1.00001 y + 1000, y' = 1.00001 x - 500, H' = H + 1.5 - (a1 dx + a2 dy). The
// source carries the Y constant 500 km, the target none: each side takes off its own. P4 is not
// checked and takes no part. (A turn of 90 degrees prints its seconds exactly; for most turns the
// ninth decimal of a second lies below what the typed coordinates fix.)
const std::vector<Row> kFourParameterRows = {
    {"P1", true, {"100", "500200", "10"}, {"799.998", "-399.999", "11.49"}},
    {"P2", true, {"300", "500200", "20"}, {"799.998", "-199.997", "21.47"}},
    {"P3", true, {"200", "500500", "30"}, {"499.995", "-299.998", "31.54"}},
    {"P4", false, {"250", "500250", "5"}, {"0", "0", "0"}},
};

const char* const kFourParameterReport =
    "平移X:   1000.00000\r\n"
    "平移Y:   -500.00000\r\n"
    "旋转(秒):324000.000000000\r\n"
    "比例K:  1.000010000\r\n"
    "\r\n"
    "高程类型:平面拟合\r\n"
    "  固定差: 1.5000\r\n"
    "  基点x: 200.00\r\n"
    "  基点y:500300.00\r\n"
    "  a1:  0.00010000\r\n"
    "  a2: -0.00020000\r\n"
    "  a3:  0.00000000\r\n"
    "  a4:  0.00000000\r\n"
    "  a5:  0.00000000\r\n"
    "\r\n"
    "-----------------------------\r\n"
    "P1: x=799.9980, y=-399.9990, z= 11.4900   dx=   0.000, dy=   0.000, dz=   0.000   m=   0.000\r\n"
    "P2: x=799.9980, y=-199.9970, z= 21.4700   dx=   0.000, dy=   0.000, dz=   0.000   m=   0.000\r\n"
    "P3: x=499.9950, y=-299.9980, z= 31.5400   dx=   0.000, dy=   0.000, dz=   0.000   m=   0.000\r\n";

TEST(CoordTranDlg, FourParameterReportOfAHandMadeFixture) {
    MessageRecorder messages;
    Dialog d;
    d.dialog.FourParametersButton()->click();
    d.dialog.TargetYConstantEdit()->setText(QStringLiteral("0"));
    d.Add(kFourParameterRows);
    // Enter in "计算" computes.
    QTest::keyClick(d.dialog.ComputeButton(), Qt::Key_Return);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(d.dialog.Report(), Utf8ToGbk(kFourParameterReport));
    EXPECT_EQ(d.dialog.ReportEdit()->toPlainText(), QString::fromUtf8(kFourParameterReport).remove(QLatin1Char('\r')));
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(d.Residuals(r), QStringLiteral("  0.000|  0.000")) << r;
    EXPECT_EQ(d.Residuals(4), QStringLiteral("|"));
    EXPECT_EQ(d.dialog.Parameters().model, kTransformFourParameters);
    EXPECT_EQ(d.dialog.HeightFit().model, kHeightPlaneFit);
}

// Exactly two checked points: the four parameters are computed, the seven refused.
TEST(CoordTranDlg, TwoCheckedPointsGiveFourParametersButNotSeven) {
    Dialog d;
    d.dialog.TargetYConstantEdit()->setText(QStringLiteral("0"));
    std::vector<Row> rows = kFourParameterRows;
    rows[2].checked = false;
    d.Add(rows);
    {
        MessageRecorder messages;
        ASSERT_TRUE(d.dialog.SevenParametersButton()->isChecked());
        d.dialog.ComputeButton()->click();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"七参数计算点不能少于 3 个."});
        EXPECT_TRUE(d.dialog.Report().empty());
    }
    MessageRecorder messages;
    d.dialog.FourParametersButton()->click();
    d.dialog.ComputeButton()->click();
    EXPECT_TRUE(messages.Texts().empty());
    const std::string report = GbkToUtf8(d.dialog.Report());
    EXPECT_EQ(report.rfind("平移X:   1000.00000\r\n平移Y:   -500.00000\r\n旋转(秒):324000.000000000\r\n", 0), 0u)
        << report;
    // Two points fix no plane: the mean difference.
    EXPECT_NE(report.find("高程类型:固定差\r\n  固定差: 1.4800\r\n"), std::string::npos) << report;
    EXPECT_EQ(d.Residuals(3), QStringLiteral("|"));
    EXPECT_EQ(d.Residuals(4), QStringLiteral("|"));
    EXPECT_FALSE(d.Residuals(1).startsWith(QLatin1Char('|')));
    // Fewer than two: the refused computation leaves no earlier result on screen.
    d.Grid().SetCheck(2, CCoordTranDlg::kNameColumn, false);
    d.dialog.ComputeButton()->click();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"四参数计算点不能少于 2 个."});
    EXPECT_TRUE(d.dialog.Report().empty());
    EXPECT_EQ(d.Residuals(1), QStringLiteral("|"));
}

// Geocentric points 20 km apart, moved by known seven parameters and typed to 0.1 mm: the parameters
// come back and every checked point fits; points on one line, or a checked point that cannot be
// converted, leave too few to fix the transform.
TEST(CoordTranDlg, SevenParametersFromPointsMadeWithThem) {
    const ReferenceEllipsoid& wgs = kReferenceEllipsoids[0];
    const ELLIPSOID e = DescribeEllipsoid(wgs.a, wgs.f);
    const double Tx = 100.0, Ty = -50.0, Tz = 30.0, Rx = 2e-5, Ry = -1e-5, Rz = 3e-5, k = 1.000005;
    const double latLon[][2] = {{39.9, 116.3}, {40.08, 116.31}, {39.95, 116.52}, {40.02, 116.45}};
    std::vector<std::string> texts;
    std::vector<Row> rows;
    for (const auto& p : latLon) {
        double X, Y, Z;
        GeodeticToCartesian(p[0] * kPi / 180, p[1] * kPi / 180, 60.0, e.a, e.e2, X, Y, Z);
        const double target[3] = {k * X + Tx + Rz * Y - Ry * Z, k * Y + Ty - Rz * X + Rx * Z,
                                  k * Z + Tz + Ry * X - Rx * Y};
        for (double v : {X, Y, Z, target[0], target[1], target[2]}) texts.push_back(FormatC("%.4f", v));
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string* t = &texts[6 * i];
        rows.push_back({i == 0 ? "A" : i == 1 ? "B" : i == 2 ? "C" : "D", i != 3,
                        {t[0].c_str(), t[1].c_str(), t[2].c_str()},
                        {t[3].c_str(), t[4].c_str(), t[5].c_str()}});
    }
    Dialog d;
    d.dialog.SourceKindCombo()->setCurrentIndex(CCoordTranDlg::kGeocentric);
    d.dialog.TargetKindCombo()->setCurrentIndex(CCoordTranDlg::kGeocentric);
    d.Add(rows);
    MessageRecorder messages;
    d.dialog.ComputeButton()->click();
    EXPECT_TRUE(messages.Texts().empty());
    const TRANSFORM_PARAMS& p = d.dialog.Parameters();
    EXPECT_EQ(p.model, kTransformSevenParameters);
    EXPECT_NEAR(p.Tx, Tx, 0.5);
    EXPECT_NEAR(p.Ty, Ty, 0.5);
    EXPECT_NEAR(p.Tz, Tz, 0.5);
    EXPECT_NEAR(p.Rx, Rx, 1e-7);
    EXPECT_NEAR(p.Ry, Ry, 1e-7);
    EXPECT_NEAR(p.Rz, Rz, 1e-7);
    EXPECT_NEAR(p.scale, k, 1e-8);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(d.Residuals(r), QStringLiteral("  0.000|  0.000")) << r;
    EXPECT_EQ(d.Residuals(4), QStringLiteral("|"));
    const std::string report = GbkToUtf8(d.dialog.Report());
    // The solution with rotations as d.mmss, then the stored parameters with rotations in seconds.
    EXPECT_EQ(report.rfind("平移X:", 0), 0u);
    EXPECT_LT(report.find("旋转X:"), report.find("\r\n\r\n平移X:"));
    EXPECT_LT(report.find("\r\n\r\n平移X:"), report.find("旋转X(秒):"));
    EXPECT_NE(report.find("\r\n\r\n-----------------------------\r\nA: x="), std::string::npos) << report;

    // Three points on one line fix no rotation about it.
    Dialog line;
    line.dialog.SourceKindCombo()->setCurrentIndex(CCoordTranDlg::kGeocentric);
    line.dialog.TargetKindCombo()->setCurrentIndex(CCoordTranDlg::kGeocentric);
    line.Add({{"L1", true, {"-2175000", "4395000", "4034000"}, {"-2174900", "4394950", "4034030"}},
              {"L2", true, {"-2174000", "4397000", "4031000"}, {"-2173900", "4396950", "4031030"}},
              {"L3", true, {"-2172000", "4401000", "4025000"}, {"-2171900", "4400950", "4025030"}}});
    line.dialog.ComputeButton()->click();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"公共点分布不良，不能计算转换参数。"});
    EXPECT_TRUE(line.dialog.Report().empty());

}

// A checked point that cannot be converted is named, its row marked, and nothing is computed: left
// out, it would change the parameters without a word. About meridian 0 the four parameters refused
// a longitude of 114 degrees; about 114 the same rows compute.
TEST(CoordTranDlg, CheckedRowsThatCannotBeConvertedAreNamedInsteadOfAResult) {
    const std::vector<Row> geodetic = {
        {"A", true, {"30.3", "114.1048", "20"}, {"3374000.5", "517000.25", "21"}},
        {"B", true, {"30.35", "114.2", "20"}, {"3383000.5", "530000.25", "21"}},
        {"C", true, {"30.25", "114.15", "20"}, {"3365000.5", "523000.25", "21"}},
    };
    struct Case {
        const char* name;
        bool four;
        int sourceKind;
        const char* meridian;
        std::vector<Row> rows;
        const char* message; // null: computed
    };
    const Case cases[] = {
        {"four, meridian 0", true, CCoordTranDlg::kGeodetic, "0", geodetic,
         "下列各行不能计算:\n第1行 A: 经度距中央子午线超过9°\n第2行 B: 经度距中央子午线超过9°\n"
         "第3行 C: 经度距中央子午线超过9°"},
        {"four, meridian 114", true, CCoordTranDlg::kGeodetic, "114", geodetic, nullptr},
        {"seven, a latitude of 95", false, CCoordTranDlg::kGeodetic, "0",
         {{"A", true, {"39.54", "116.18", "60"}, {"-2175000", "4395000", "4034000"}},
          {"B", true, {"40.0448", "116.1836", "60"}, {"-2170000", "4385000", "4050000"}},
          {"bad", true, {"95", "116", "60"}, {"-2160000", "4390000", "4040000"}},
          {"off", false, {"95", "", ""}, {"", "", ""}}},
         "下列各行不能计算:\n第3行 bad: 纬度超出±90°"},
        {"seven, a missing Z", false, CCoordTranDlg::kGeocentric, "0",
         {{"A", true, {"-2175000", "4395000", "4034000"}, {"-2175000", "4395000", "4034000"}},
          {"B", true, {"-2170000", "4385000", "4050000"}, {"-2170000", "4385000", "4050000"}},
          {"C", true, {"-2160000", "4390000", ""}, {"-2160000", "4390000", "4040000"}}},
         "下列各行不能计算:\n第3行 C: 缺少坐标"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        Dialog d;
        (c.four ? d.dialog.FourParametersButton() : d.dialog.SevenParametersButton())->click();
        d.dialog.SourceKindCombo()->setCurrentIndex(c.sourceKind);
        if (!c.four) d.dialog.TargetKindCombo()->setCurrentIndex(CCoordTranDlg::kGeocentric);
        d.dialog.SourceMeridianEdit()->setText(QString::fromUtf8(c.meridian));
        d.Add(c.rows);
        d.dialog.ComputeButton()->click();
        if (c.message == nullptr) {
            EXPECT_TRUE(messages.Texts().empty());
            EXPECT_FALSE(d.dialog.Report().empty());
            continue;
        }
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(d.dialog.Report().empty());
        EXPECT_EQ(d.dialog.Parameters().model, kTransformNone);
        for (int r = 1; r < d.Grid().GetRowCount(); ++r) {
            const bool named = std::string(c.message).find(FormatC("第%d行", r)) != std::string::npos;
            EXPECT_EQ(d.Grid().GetItemBkColour(r, CCoordTranDlg::kSourceColumn).isValid(), named) << r;
            EXPECT_EQ(d.Residuals(r), QStringLiteral("|")) << r;
        }
    }
}

// The coordinate cells take only numbers ("请输入数字", the cell restored); names take any text.
TEST(CoordTranDlg, CoordinateCellsTakeOnlyNumbers) {
    MessageRecorder messages;
    Dialog d;
    d.Add({kFourParameterRows[0]});
    for (int col = CCoordTranDlg::kSourceColumn; col < CCoordTranDlg::kHorizontalResidualColumn; ++col) {
        const QString before = d.Grid().GetItemText(1, col);
        d.Grid().SetItemTextValidated(1, col, QStringLiteral("abc"));
        EXPECT_EQ(d.Grid().GetItemText(1, col), before) << col;
    }
    EXPECT_EQ(messages.Texts(), std::vector<std::string>(6, "请输入数字"));
    ASSERT_TRUE(d.Grid().SetItemTextValidated(1, CCoordTranDlg::kSourceColumn, QStringLiteral(" 101.5 ")));
    ASSERT_TRUE(d.Grid().SetItemTextValidated(1, CCoordTranDlg::kNameColumn, QStringLiteral("abc")));
    EXPECT_EQ(d.Grid().GetItemText(1, CCoordTranDlg::kNameColumn), QStringLiteral("abc"));
    EXPECT_EQ(messages.Texts().size(), 6u);
}

// The report, the residuals and the parameters go as soon as what they came from changes.
TEST(CoordTranDlg, ResultsAreClearedWhenTheirInputChanges) {
    const struct {
        const char* name;
        std::function<void(Dialog&)> change;
    } changes[] = {
        {"a cell edited", [](Dialog& d) { d.Grid().SetItemTextValidated(2, CCoordTranDlg::kTargetColumn, QStringLiteral("800")); }},
        {"a point unchecked with Space",
         [](Dialog& d) {
             d.Grid().SetFocusCell(3, CCoordTranDlg::kNameColumn);
             d.Grid().setFocus();
             QTest::keyClick(&d.Grid(), Qt::Key_Space);
         }},
        {"the mode switched", [](Dialog& d) { d.dialog.SevenParametersButton()->click(); }},
        {"a kind changed", [](Dialog& d) { d.dialog.SourceKindCombo()->setCurrentIndex(CCoordTranDlg::kGeodetic); }},
        {"an ellipsoid changed", [](Dialog& d) { d.dialog.TargetEllipsoidCombo()->setCurrentIndex(2); }},
        {"a Y constant typed",
         [](Dialog& d) {
             d.dialog.SourceYConstantEdit()->setFocus();
             QTest::keyClick(d.dialog.SourceYConstantEdit(), Qt::Key_1);
         }},
        {"a row added", [](Dialog& d) { d.dialog.AddButton()->click(); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        Dialog d;
        d.dialog.FourParametersButton()->click();
        d.dialog.TargetYConstantEdit()->setText(QStringLiteral("0"));
        d.Add(kFourParameterRows);
        d.dialog.ComputeButton()->click();
        ASSERT_EQ(d.dialog.Report(), Utf8ToGbk(kFourParameterReport));
        ASSERT_EQ(d.Residuals(1), QStringLiteral("  0.000|  0.000"));
        c.change(d);
        EXPECT_TRUE(d.dialog.Report().empty());
        EXPECT_TRUE(d.dialog.ReportEdit()->toPlainText().isEmpty());
        for (int r = 1; r < d.Grid().GetRowCount(); ++r) EXPECT_EQ(d.Residuals(r), QStringLiteral("|")) << r;
        EXPECT_EQ(d.dialog.Parameters().model, kTransformNone);
        EXPECT_TRUE(messages.Texts().empty());
    }
}

// Each side uses only its own settings: geodetic source points are projected about the source's
// central meridian, whatever the target's; a plane target keeps its own Y constant. Target points
// made from that projection by known four parameters give them back.
TEST(CoordTranDlg, FourParametersProjectGeodeticInputWithItsOwnSide) {
    const ReferenceEllipsoid& cgcs = kReferenceEllipsoids[3];
    const double theta = 0.001, k = 0.99998, Tx = 250.0, Ty = -80.0;
    const double latLon[][2] = {{30.5, 114.2}, {30.6, 114.35}, {30.45, 114.4}};
    std::vector<std::string> texts;
    for (const auto& p : latLon) {
        double x, y;
        GaussForward(114.0 * kPi / 180, cgcs.a, cgcs.f, p[0] * kPi / 180, p[1] * kPi / 180, x, y);
        const double X = (std::cos(theta) * x - std::sin(theta) * y) * k + Tx;
        const double Y = (std::sin(theta) * x + std::cos(theta) * y) * k + Ty;
        texts.push_back(FormatC("%.10f", DegreesToDms(p[0])));
        texts.push_back(FormatC("%.10f", DegreesToDms(p[1])));
        texts.push_back(FormatC("%.5f", X));
        texts.push_back(FormatC("%.5f", Y + 300000.0));
    }
    std::vector<Row> rows;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string* t = &texts[4 * i];
        rows.push_back({"G", true, {t[0].c_str(), t[1].c_str(), "20"}, {t[2].c_str(), t[3].c_str(), "21"}});
    }
    Dialog d;
    d.dialog.FourParametersButton()->click();
    d.dialog.SourceEllipsoidCombo()->setCurrentIndex(3);
    d.dialog.SourceKindCombo()->setCurrentIndex(CCoordTranDlg::kGeodetic);
    d.dialog.SourceMeridianEdit()->setText(QStringLiteral("114"));
    d.dialog.TargetEllipsoidCombo()->setCurrentIndex(1);
    d.dialog.TargetMeridianEdit()->setText(QStringLiteral("120"));
    d.dialog.TargetYConstantEdit()->setText(QStringLiteral("300"));
    d.Add(rows);
    MessageRecorder messages;
    d.dialog.ComputeButton()->click();
    EXPECT_TRUE(messages.Texts().empty());
    const TRANSFORM_PARAMS& p = d.dialog.Parameters();
    EXPECT_NEAR(p.Rx, theta, 1e-9);
    EXPECT_NEAR(p.scale, k, 1e-9);
    EXPECT_NEAR(p.Tx, Tx, 0.01);
    EXPECT_NEAR(p.Ty, Ty, 0.01);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(d.Residuals(r), QStringLiteral("  0.000|  0.000")) << r;
}

// A geodetic target: residuals in seconds of arc, the computed point shown as d.mmss.
TEST(CoordTranDlg, SevenParametersToAGeodeticTargetReportSeconds) {
    const ReferenceEllipsoid& bj = kReferenceEllipsoids[1];
    const ELLIPSOID e = DescribeEllipsoid(bj.a, bj.f);
    const double Tx = -20.0, Ty = 90.0, Tz = 45.0, Rz = 1e-5, k = 1.000003;
    const double latLon[][2] = {{39.9, 116.3}, {40.08, 116.31}, {39.95, 116.52}};
    std::vector<std::string> texts;
    for (const auto& p : latLon) {
        double X, Y, Z, B, L, H;
        GeodeticToCartesian(p[0] * kPi / 180, p[1] * kPi / 180, 60.0, e.a, e.e2, X, Y, Z);
        CartesianToGeodetic(k * X + Tx + Rz * Y, k * Y + Ty - Rz * X, k * Z + Tz, e.a, e.b, e.e2, e.ep2, B, L, H);
        for (double v : {X, Y, Z}) texts.push_back(FormatC("%.4f", v));
        texts.push_back(FormatC("%.10f", DegreesToDms(B * 180 / kPi)));
        texts.push_back(FormatC("%.10f", DegreesToDms(L * 180 / kPi)));
        texts.push_back(FormatC("%.4f", H));
    }
    std::vector<Row> rows;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string* t = &texts[6 * i];
        rows.push_back({i == 0 ? "A" : i == 1 ? "B" : "C", true, {t[0].c_str(), t[1].c_str(), t[2].c_str()},
                        {t[3].c_str(), t[4].c_str(), t[5].c_str()}});
    }
    Dialog d;
    d.dialog.SourceEllipsoidCombo()->setCurrentIndex(1);
    d.dialog.TargetEllipsoidCombo()->setCurrentIndex(1);
    d.dialog.SourceKindCombo()->setCurrentIndex(CCoordTranDlg::kGeocentric);
    d.dialog.TargetKindCombo()->setCurrentIndex(CCoordTranDlg::kGeodetic);
    d.Add(rows);
    MessageRecorder messages;
    d.dialog.ComputeButton()->click();
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_NEAR(d.dialog.Parameters().scale, k, 1e-8);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(d.Residuals(r), QStringLiteral("  0.000|  0.000")) << r;
    const std::string report = GbkToUtf8(d.dialog.Report());
    // "A: x=39.535925497, y=...": B as d.mmss to nine decimals, the typed target's within 1e-4".
    const std::size_t at = report.find("A: x=");
    ASSERT_NE(at, std::string::npos) << report;
    const std::string shown = report.substr(at + 5, report.find(',', at) - at - 5);
    EXPECT_EQ(shown.size() - shown.find('.'), 10u) << shown;
    EXPECT_LT(std::fabs(DmsToDegrees(ParseDoubleC(shown)) - DmsToDegrees(ParseDoubleC(texts[3]))) * 3600, 1e-4);
}

TEST(CoordTranDlg, AddDeleteAndRetitle) {
    Dialog d;
    // As the dialog starts.
    EXPECT_TRUE(d.dialog.SevenParametersButton()->isChecked());
    EXPECT_EQ(d.dialog.SourceYConstantEdit()->text(), QStringLiteral("500"));
    EXPECT_EQ(d.dialog.TargetYConstantEdit()->text(), QStringLiteral("500"));
    EXPECT_EQ(d.dialog.SourceHeightEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(d.dialog.SourceKindCombo()->itemText(0), QStringLiteral("高斯平面坐标"));
    EXPECT_EQ(d.dialog.SourceKindCombo()->itemText(1), QStringLiteral("大地坐标"));
    EXPECT_EQ(d.dialog.TargetEllipsoidCombo()->itemText(3), QStringLiteral("国家2000"));
    EXPECT_FALSE(d.dialog.DeleteButton()->isEnabled());
    EXPECT_EQ(d.Grid().GetColumnCount(), CCoordTranDlg::kColumnCount);
    EXPECT_EQ(d.Grid().GetTextBkColor(), QColor(255, 255, 224));

    d.Add(kFourParameterRows);
    d.dialog.FourParametersButton()->click();
    d.dialog.ComputeButton()->click();
    ASSERT_FALSE(d.dialog.Report().empty());
    d.dialog.AddButton()->click();
    EXPECT_TRUE(d.dialog.Report().empty());
    EXPECT_TRUE(d.dialog.ReportEdit()->toPlainText().isEmpty());
    ASSERT_EQ(d.Grid().GetRowCount(), 6);
    EXPECT_EQ(d.Grid().GetItemText(5, 0), QStringLiteral("5"));
    EXPECT_TRUE(d.Grid().IsCheckCell(5, CCoordTranDlg::kNameColumn));
    EXPECT_FALSE(d.Grid().GetCheck(5, CCoordTranDlg::kNameColumn));
    EXPECT_FALSE(d.Grid().IsCellEditable(5, CCoordTranDlg::kHorizontalResidualColumn));
    EXPECT_FALSE(d.Grid().IsCellEditable(5, CCoordTranDlg::kVerticalResidualColumn));
    EXPECT_EQ(d.Grid().GetFocusCell(), (CCellID{5, CCoordTranDlg::kNameColumn}));
    EXPECT_TRUE(d.dialog.DeleteButton()->isEnabled());

    // Rows 2-3 selected: they go and the rest are numbered again.
    d.dialog.ComputeButton()->click();
    d.Grid().SetSelectedRange(2, 1, 3, 4);
    d.dialog.DeleteButton()->click();
    EXPECT_TRUE(d.dialog.Report().empty());
    ASSERT_EQ(d.Grid().GetRowCount(), 4);
    EXPECT_EQ(d.Grid().GetItemText(2, 1), QStringLiteral("P4"));
    for (int r = 1; r < 4; ++r) EXPECT_EQ(d.Grid().GetItemText(r, 0), QString::number(r));
    d.Grid().SetSelectedRange(1, 1, 3, 9);
    d.dialog.DeleteButton()->click();
    EXPECT_EQ(d.Grid().GetRowCount(), 1);
    EXPECT_FALSE(d.dialog.DeleteButton()->isEnabled());

    // Titles follow the kinds; the four parameters put the target on the Gauss plane.
    auto titles = [&](int first) {
        QStringList t;
        for (int c = first; c < first + 3; ++c) t << d.Grid().GetItemText(0, c);
        return t.join(QLatin1Char(' '));
    };
    d.dialog.SevenParametersButton()->click();
    d.dialog.SourceKindCombo()->setCurrentIndex(CCoordTranDlg::kGeodetic);
    d.dialog.TargetKindCombo()->setCurrentIndex(CCoordTranDlg::kGeodetic);
    EXPECT_EQ(titles(CCoordTranDlg::kSourceColumn), QStringLiteral("源纬度B 源经度L 源高H"));
    EXPECT_EQ(titles(CCoordTranDlg::kTargetColumn), QStringLiteral("目标纬度B 目标经度L 目标高H"));
    d.dialog.SourceKindCombo()->setCurrentIndex(CCoordTranDlg::kGeocentric);
    EXPECT_EQ(titles(CCoordTranDlg::kSourceColumn), QStringLiteral("源坐标X 源坐标Y 源坐标Z"));
    d.dialog.FourParametersButton()->click();
    EXPECT_EQ(d.dialog.TargetKindCombo()->currentIndex(), CCoordTranDlg::kGaussPlane);
    EXPECT_EQ(titles(CCoordTranDlg::kTargetColumn), QStringLiteral("目标坐标X 目标坐标Y 目标坐标Z"));
    EXPECT_FALSE(d.dialog.SevenParametersButton()->isChecked());
}

} // namespace

namespace {

// The settings read as the coordinate cells do: one that is no number is refused with "请输入数字",
// takes the focus, and nothing is computed; an empty one counts as 0.
TEST(CoordTranDlg, SettingsTakeOnlyNumbers) {
    const struct {
        const char* yConstant;
        bool computed;
    } cases[] = {{"abc", false}, {"500km", false}, {"5,0", false}, {"500", true}, {" 5e2 ", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yConstant);
        MessageRecorder messages;
        Dialog d;
        d.dialog.FourParametersButton()->click();
        d.dialog.TargetYConstantEdit()->setText(QString());
        d.dialog.SourceYConstantEdit()->setText(QString::fromUtf8(c.yConstant));
        d.Add(kFourParameterRows);
        d.dialog.ComputeButton()->click();
        if (c.computed) {
            EXPECT_EQ(d.dialog.Report(), Utf8ToGbk(kFourParameterReport));
            EXPECT_TRUE(messages.Texts().empty());
        } else {
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{"请输入数字"});
            EXPECT_TRUE(d.dialog.Report().empty());
            EXPECT_EQ(d.Residuals(1), QStringLiteral("|"));
            EXPECT_EQ(d.dialog.focusWidget(), d.dialog.SourceYConstantEdit());
        }
    }
}

// The table among the dialog's controls: Tab from its last cell and Shift+Tab from its first go on
// to the other controls; Escape outside an edit asks before the typed rows go, and "No" keeps them.
TEST(CoordTranDlg, KeyboardLeavesTheTableAndEscapeKeepsTypedRows) {
    MessageRecorder messages;
    Dialog d;
    d.dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialog));
    d.Add({kFourParameterRows[0]});
    CGridCtrl& grid = d.Grid();
    grid.setFocus();
    grid.SetFocusCell(1, CCoordTranDlg::kVerticalResidualColumn);
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), &grid);
    EXPECT_FALSE(grid.isAncestorOf(QApplication::focusWidget()));
    grid.setFocus();
    grid.SetFocusCell(1, CCoordTranDlg::kNameColumn);
    QTest::keyClick(&grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), &grid);
    EXPECT_FALSE(grid.isAncestorOf(QApplication::focusWidget()));

    grid.setFocus();
    messages.Answer(IDNO);
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"表格中已输入的数据将丢失，确定关闭吗?"});
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_EQ(grid.GetItemText(1, CCoordTranDlg::kNameColumn), QStringLiteral("P1"));
}

} // namespace
