// The report: the angle numbers, a whole report of a network whose results are known exactly, the
// closure lines and their limits, and the file written atomically.

#include "adjust/adjust_report.h"
#include "adjust/plane_network.h"
#include "platform/number_text.h"

#include "tests/adjust/network_fixture.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace ondrava::test;

double AzimuthDegrees(double x0, double y0, double x1, double y1) {
    double a = std::atan2(y1 - y0, x1 - x0) * 180.0 / 3.141592653589793;
    return a < 0.0 ? a + 360.0 : a;
}

NET_OBSERVATION Obs(std::string_view target, double direction, double distance, double height = 0.0,
                    double targetHeight = -1.0) {
    NET_OBSERVATION obs{};
    SetName(obs.Target, target);
    obs.Direction = direction;
    obs.Distance = distance;
    obs.VerticalOrHeight = height;
    obs.TargetHeight = targetHeight;
    return obs;
}

void Station(CPlaneNetwork& net, std::string_view name, const std::vector<NET_OBSERVATION>& observations) {
    NET_STATION station{};
    SetName(station.Name, name);
    const int index = net.AddStation(station);
    for (const NET_OBSERVATION& obs : observations)
        net.AddObservation(obs, index);
}

// The line of the report that contains `key`.
std::string LineWith(const std::string& report, const std::string& key) {
    const std::size_t at = report.find(key);
    if (at == std::string::npos) return {};
    const std::size_t begin = report.rfind('\n', at) + 1, end = report.find('\n', at);
    return report.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The numbers as the report prints them ("%13.6lf": hundredths of a second), rounded with the carry
// into minutes and degrees: never 60 seconds or 60 minutes.
TEST(AdjustReport, AnglesAsDegreesMinutesSecondsWithTheCarry) {
    auto seconds = [](double d, double m, double s) { return (d * 60.0 + m) * 60.0 + s; };
    const struct {
        const char* name;
        double seconds;
        const char* printed;
    } cases[] = {
        {"zero", 0.0, "     0.000000"},
        {"one degree", 3600.0, "     1.000000"},
        {"right angle", 324000.0, "    90.000000"},
        {"half a second", 648003.5, "   180.000350"},
        {"negative", -5445.0, "    -1.304500"},
        {"a hundredth stays", seconds(12, 34, 56.78), "    12.345678"},
        {"rounds down below the half", seconds(59, 59, 59.994), "    59.595999"},
        {"seconds carry into minutes", seconds(12, 34, 59.996), "    12.350000"},
        {"minutes carry into degrees", seconds(59, 59, 59.996), "    60.000000"},
        {"a hair under 60 degrees", seconds(60, 0, 0) - 1e-7, "    60.000000"},
        {"a hair over 60 degrees", seconds(60, 0, 0) + 1e-7, "    60.000000"},
        {"one degree from below", 3599.99996, "     1.000000"},
        {"negative carry", -seconds(29, 59, 59.999), "   -30.000000"},
        {"a negative hair", -0.001, "     0.000000"},
        {"a tenth under a full turn", 1295999.9, "   359.595990"},
        {"a hair under a full turn reads 0", 1295999.999, "     0.000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ondrava::FormatC("%13.6lf", ondrava::ReportAngle(c.seconds)), c.printed) << c.name;
}

TEST(AdjustReport, WholeReportOfAnExactNetwork) {
    // A and B known, "测点" placed from A by a direction of exactly 90 degrees and 100 m: no
    // redundancy, every residual and precision exactly 0.
    MessageRecorder messages;
    CPlaneNetwork net;
    net.AddRecord(Known("A", 1000.0, 1000.0, 0.0), -1);
    net.AddRecord(Known("B", 1100.0, 1000.0, 0.0), -1);
    Station(net, "A", {Obs("B", 0.0, -1.0), Obs(Gbk("测点"), 90.0, 100.0)});
    ASSERT_EQ(net.PrepareAdjustment(), 1);
    ASSERT_EQ(net.PlaneEngine().Adjust(), 1);
    const std::string expected = Gbk(
        "\n\n            ====  坐标平差值及其精度 ====\n"
        "\nNo.   P        X            Y         mx     my       M\n"
        "\n 1   A      1000.0000    1000.0000   0.00    0.00    0.00"
        "\n 2   B      1100.0000    1000.0000   0.00    0.00    0.00"
        "\n 3 测点      1000.0000    1100.0000   0.00    0.00    0.00"
        "\n\n\n                    ====   方向观测值平差成果  ====\n"
        "\nNo.   P1     P2        L        V        T         mT        S       ms"
        "\n\n 1       A      B     0.000000   0.00     0.000000  0.00     100.000   0.00"
        "\n                测点    90.000000   0.00    90.000000  0.00     100.000   0.00"
        "\n\n\n                         ====   边长观测值平差成果  ====\n"
        "\nNo.   P1     P2         S            Vs          T             mT        S+Vs     ms\n"
        "\n 1      A   测点     100.0000     0.00     90.000000   0.00    100.0000    0.00"
        "\n\n\n            ====  三角形闭合差 ====\n"
        "\n\n\n            ====  方位角闭合差 ====\n"
        "\n\n\n            ====  导线段闭合差 ====\n"
        "\n\n\n            ====  高程闭合差 ====\n"
        "\n\n");
    EXPECT_EQ(net.BuildClosureReport(), expected);

    TempFolder folder;
    const std::string path = (folder.Path() / "net.txt").string();
    EXPECT_EQ(net.WriteClosureReport(path.c_str()), 1);
    const std::vector<unsigned char> written = ReadBytes(path);
    EXPECT_EQ(std::string(written.begin(), written.end()), expected);
    EXPECT_EQ(net.WriteClosureReport((folder.Path() / "none" / "net.txt").string().c_str()), -9);
    EXPECT_EQ(net.WriteClosureReport(nullptr), -1);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(AdjustReport, TriangleClosureAgainstItsLimit) {
    // The three angles of A, B, C measured 3.5" too large in all: +3.50 against 9.0 (grade 四等).
    CPlaneNetwork net;
    const double ax = 1000, ay = 1000, bx = 1000, by = 1500, cx = 1400, cy = 1250;
    net.AddRecord(Known("A", ax, ay, 0.0), -1);
    net.AddRecord(Known("B", bx, by, 0.0), -1);
    auto angle = [](double from, double to) { return std::fmod(to - from + 360.0, 360.0); };
    Station(net, "A", {Obs("B", 0.0, -1.0),
                       Obs("C", angle(AzimuthDegrees(ax, ay, bx, by), AzimuthDegrees(ax, ay, cx, cy)), -1.0)});
    Station(net, "B", {Obs("C", 0.0, -1.0),
                       Obs("A", angle(AzimuthDegrees(bx, by, cx, cy), AzimuthDegrees(bx, by, ax, ay)), -1.0)});
    Station(net, "C", {Obs("A", 0.0, -1.0),
                       Obs("B", angle(AzimuthDegrees(cx, cy, ax, ay), AzimuthDegrees(cx, cy, bx, by)) - 3.5 / 3600.0,
                           -1.0)});
    const PlaneNetworkGrade& grade = kPlaneNetworkGrades[1];
    net.Settings().triangleLimit = grade.triangleLimit;
    ASSERT_EQ(net.PrepareAdjustment(), 1);
    ASSERT_EQ(net.PlaneEngine().Adjust(), 1);
    ASSERT_EQ(net.PlaneEngine().Triangles().size(), 1u);
    std::string report = net.BuildClosureReport();
    EXPECT_NE(report.find(Gbk("\nNo.   P1     P2     P3        m        T\n")), std::string::npos);
    std::string line = LineWith(report, "+3.50");
    EXPECT_NE(line.find("+3.50    9.0"), std::string::npos) << line;
    EXPECT_EQ(line.find(Gbk("超限")), std::string::npos);

    net.Settings().triangleLimit = 3.0;
    report = net.BuildClosureReport();
    line = LineWith(report, "+3.50");
    EXPECT_EQ(line.substr(line.size() - 8), Gbk("    超限"));
}

// K1 back-sight, K2 start, P1, P2, K3 end station with K4 as its closing sight; 3 x 400 m due north,
// K3 placed 24 mm short of where the distances carry; heights along the traverse.
void NorthTraverse(CPlaneNetwork& net, double endX, double endAngleError) {
    net.AddRecord(Known("K1", -500.0, 0.0, 0.0), -1);
    net.AddRecord(Known("K2", 0.0, 0.0, 10.0), -1);
    net.AddRecord(Known("K3", endX, 0.0, 11.0), -1);
    net.AddRecord(Known("K4", 1700.0, 0.0, 0.0), -1);
    net.Settings().observationType = 3;
    Station(net, "K2", {Obs("K1", 0.0, -1.0), Obs("P1", 180.0, 400.0, 0.3, 0.0)});
    Station(net, "P1", {Obs("K2", 0.0, -1.0), Obs("P2", 180.0, 400.0, 0.3, 0.0)});
    Station(net, "P2", {Obs("P1", 0.0, -1.0), Obs("K3", 180.0, 400.0, 0.41, 0.0)});
    Station(net, "K3", {Obs("P2", 0.0, -1.0), Obs("K4", 180.0 + endAngleError / 3600.0, -1.0)});
}

TEST(AdjustReport, RouteTraverseAndLevellingLines) {
    CPlaneNetwork net;
    NorthTraverse(net, 1199.976, 5.0);
    net.Settings().azimuthCoefficient = kPlaneNetworkGrades[2].azimuthCoefficient; // 一级: 10
    net.Settings().traverseLimit = kPlaneNetworkGrades[1].traverseLimit;           // 四等: 35000
    net.Settings().heightCoefficient = 20.0;
    ASSERT_EQ(net.PrepareAdjustment(), 1);
    ASSERT_EQ(net.PlaneEngine().Adjust(), 1);
    ASSERT_EQ(net.HeightEngine().Adjust(), 1);
    const std::string report = net.BuildClosureReport();

    // Four stations: the limit is 10 sqrt(4) = 20.0; the route closes 5" off at K3.
    EXPECT_EQ(LineWith(report, "K1 - K2 - P1 - P2 - K3 - K4"),
              " 1     4      5.00    20.0        K1 - K2 - P1 - P2 - K3 - K4");
    // 1200 m closing 24 mm off: 1/50000 against 1/35000.
    EXPECT_EQ(LineWith(report, "1/50000"),
              " 1     3         1200.00      -24.00        0.00       24.00    1/50000    1/35000    "
              "K1 - K2 - P1 - P2 - K3");
    // Levelled 1.01 m between K2 (10.0) and K3 (11.0) over 1.2 km: closure stored as -10.0 mm.
    EXPECT_EQ(LineWith(report, "K3 - P2 - P1 - K2"), " 1     1.20     -10.0      21.9        K3 - P2 - P1 - K2");
}

// Closing exactly, or with L/f beyond any int (1200 m / 0.1 um), prints 1/∞; 1200 m / 1 um still
// prints its K, 1.2e9 (to the rounding of the end point's X).
TEST(AdjustReport, ATraverseClosingExactlyIsWithinEveryLimit) {
    for (const double endX : {1200.0, 1200.0000001, 1200.000001}) {
        CPlaneNetwork net;
        NorthTraverse(net, endX, 0.0);
        net.Settings().traverseLimit = 35000.0;
        ASSERT_EQ(net.PrepareAdjustment(), 1);
        ASSERT_EQ(net.PlaneEngine().Adjust(), 1);
        const std::string line = LineWith(net.BuildClosureReport(), "    1/");
        const std::size_t ratio = line.find("    1/") + 6;
        if (endX < 1200.000001) {
            const std::string infinite = Gbk("∞    ");
            EXPECT_EQ(line.substr(ratio, infinite.size()), infinite) << endX << ": " << line;
        } else {
            EXPECT_NEAR(std::stod(line.substr(ratio)), 1.2e9, 1000.0) << line;
        }
        EXPECT_NE(line.find("    1/35000    "), std::string::npos) << line;
        EXPECT_EQ(line.find(Gbk("超限")), std::string::npos) << line;
    }
}

} // namespace
