/*
 * Builds the text report of a plane adjustment with its closures and writes it to a file.
 * WriteClosureReport asks BuildClosureReport for the whole text, which first takes the plane
 * engine's result tables and then adds the closure tables for triangles, azimuth routes, traverses
 * and height lines. The parts append to one string passed by reference, so the order of the calls
 * is the order of the sections. The tables only read what the engines already hold. Angles pass
 * through ReportAngle just before printing, and accuracies are sigma0_ times the root of a
 * cofactor.
 */
#include "adjust/adjust_report.h"

#include "adjust/plane_adjust.h"
#include "adjust/plane_network.h"
#include "platform/atomic_file.h"
#include "platform/number_text.h"
#include "platform/text_utilities.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace ondrava {

// Works on the magnitude and puts the sign back last, so negative angles round and carry as mirror
// images of positive ones. 3661.5 seconds become 366150 hundredths: 1 degree, a rest of 6150, then
// 1 minute and 1.50 seconds, packed as 1.010150.
double ReportAngle(double seconds) {
    if (!std::isfinite(seconds)) return seconds;
    // The report shows hundredths of a second: rounded there once, in whole hundredths, so that
    // 59 59 59.996 carries into the minutes and degrees (60.000000) instead of showing 60 seconds.
    constexpr double kHundredthsPerMinute = 6000.0;
    constexpr double kHundredthsPerDegree = 360000.0;
    constexpr double kHundredthsPerTurn = 360.0 * kHundredthsPerDegree;
    const double magnitude = std::fabs(seconds);
    // 1295999.996 seconds round up to 129600000 hundredths, a full turn, and are then set to 0. An
    // exact 1296000 fails the strict magnitude test and stays 360.
    double hundredths = std::round(magnitude * 100.0);
    // A direction or azimuth a hair below a full turn reads 0, as the result pages show it.
    if (magnitude < kHundredthsPerTurn / 100.0 && hundredths == kHundredthsPerTurn) hundredths = 0.0;
    const double degrees = std::floor(hundredths / kHundredthsPerDegree);
    const double rest = hundredths - degrees * kHundredthsPerDegree;
    const double minutes = std::floor(rest / kHundredthsPerMinute);
    const double secs = (rest - minutes * kHundredthsPerMinute) / 100.0;
    const double value = (degrees * 10000.0 + minutes * 100.0 + secs) / 10000.0;
    // What rounds to nothing shows no sign.
    return seconds < 0.0 && value != 0.0 ? -value : value;
}

} // namespace ondrava

namespace {

using ondrava::FormatC;

// Texts of the report are written here in UTF-8 and stored as GBK.
std::string Gbk(const char* utf8) {
    return Utf8ToAnsi(utf8);
}

// Rounding can leave a tiny cofactor slightly negative, and the clamp keeps its root from becoming
// NaN. A NaN cofactor also gives 0, because std::max keeps its first argument when the comparison
// fails.
double RootOf(double cofactor) {
    return std::sqrt(std::max(0.0, cofactor));
}

} // namespace

// Rows appended before memory ran out stay in out, and the caller can go on adding to it.
void CPlaneAdjust::WriteResultReport(std::string& out) const {
    try {
        AppendResultTables(out);
    } catch (const std::bad_alloc&) {
        // Without memory the report stops where it was.
    }
}

void CPlaneAdjust::AppendResultTables(std::string& out) const {
    const int n = PointCount();
    // xy_ holds x at 2i and y at 2i + 1 for point i. If its size does not match the point count,
    // no table is written, since the rows below index it without further checks.
    if (xy_.size() != 2 * static_cast<std::size_t>(n)) return;
    const double rho = kRho;
    // Reads the cofactor of one unknown from the packed matrix. An unknown outside the count or
    // the stored matrix gives 0, so its accuracy prints as 0.00.
    auto diagonal = [this](int unknown) {
        const std::size_t at = ondrava::PackedIndex(unknown, unknown);
        return unknown < UnknownCount() && at < normal_.size() ? normal_[at] : 0.0;
    };
    // Precision of the adjusted azimuth (seconds) and distance (m) of a line.
    auto precisions = [this](int from, int to, double* azimuth, double* distance, double* mt, double* ms) {
        // Both coefficient calls fill the same two arrays, so the azimuth cofactor has to be taken
        // before the distance call overwrites them.
        double coef[4];
        int col[4];
        *azimuth = GetAzimuthCoefficients(from, to, coef, col);
        *mt = sigma0_ * RootOf(GetFunctionCofactor(coef, col));
        *distance = GetDistanceCoefficients(from, to, coef, col);
        *ms = sigma0_ * RootOf(GetFunctionCofactor(coef, col));
    };

    out += Gbk("\n\n            ====  坐标平差值及其精度 ====\n");
    out += "\nNo.   P        X            Y         mx     my       M\n";
    for (int i = 0; i < n; ++i) {
        // The root is in metres and the factor 1000 turns it into millimetres: sigma0_ 2 with a
        // cofactor of 0.000004 gives 2 x 0.002 x 1000 = 4.00.
        const double mx = 1000.0 * sigma0_ * RootOf(diagonal(2 * i));
        const double my = 1000.0 * sigma0_ * RootOf(diagonal(2 * i + 1));
        out += FormatC("\n%2d %3s ", i + 1, PointName(i).c_str());
        out += FormatC("%14.4lf %12.4lf", xy_[2 * i], xy_[2 * i + 1]);
        out += FormatC("%7.2lf", mx);
        out += FormatC(" %7.2lf", my);
        // The point error combines both axes: mx 3 and my 4 give M 5.
        out += FormatC(" %7.2lf", std::sqrt(mx * mx + my * my));
    }

    if (SetCount() > 0) {
        out += FormatC("\n\n\n%20s", "");
        out += Gbk("====   方向观测值平差成果  ====\n");
        out += "\nNo.   P1     P2        L        V        T         mT        S       ms";
        for (int h = 0; h < SetCount(); ++h) {
            out += FormatC("\n\n%2d", h + 1);
            const int station = setStation_[h];
            // The start of set h + 1 is the end of set h, so SetStart must also be valid for h
            // equal to SetCount().
            for (int i = SetStart(h); i < SetStart(h + 1); ++i) {
                const int target = dirTarget_[i];
                // The station name is printed on the first direction of its set only; the later
                // rows leave that place blank.
                if (i == SetStart(h))
                    out += FormatC("  %6s", PointName(station).c_str());
                else
                    out += "\n             ";
                out += FormatC("%7s", PointName(target).c_str());
                double azimuth, distance, mt, ms;
                precisions(station, target, &azimuth, &distance, &mt, &ms);
                // rho brings the stored angle to seconds, the unit ReportAngle takes. The residual
                // is printed without scaling.
                out += FormatC("%13.6lf%7.2lf", ondrava::ReportAngle(dirValue_[i] * rho), dirResidual_[i]);
                out += FormatC("%13.6lf %5.2lf", ondrava::ReportAngle(azimuth * rho), mt);
                out += FormatC("%12.3lf %6.2lf", distance, ms * 1000.0);
                // An observation that is not in use keeps its row and its computed values; the
                // mark at the end is what tells it apart.
                if (dirUse_[i] == 0) out += Gbk(" 有粗差");
            }
        }
    }

    if (DistanceCount() > 0) {
        out += FormatC("\n\n\n%25s", " ");
        out += Gbk("====   边长观测值平差成果  ====\n");
        out += "\nNo.   P1     P2         S            Vs          T             mT        S+Vs     ms\n";
        for (int j = 0; j < DistanceCount(); ++j) {
            double azimuth, distance, mt, ms;
            // Azimuth and distance come from the adjusted line, not from the observation, so this
            // row can show the observed length and its residual beside the adjusted length.
            precisions(distFrom_[j], distTo_[j], &azimuth, &distance, &mt, &ms);
            out += FormatC("\n%2d %6s", j + 1, PointName(distFrom_[j]).c_str());
            out += FormatC("%7s", PointName(distTo_[j]).c_str());
            // The residual goes from metres to millimetres here, and ms does two rows below, while
            // both lengths stay in metres.
            out += FormatC("%13.4lf %8.2lf ", distValue_[j], distResidual_[j] * 1000.0);
            out += FormatC("%13.6lf %6.2lf", ondrava::ReportAngle(azimuth * rho), mt);
            out += FormatC("%12.4lf  %6.2lf", distance, ms * 1000.0);
            if (distUse_[j] == 0) out += Gbk(" 有粗差");
        }
    }

    if (AzimuthCount() > 0) {
        out += FormatC("\n\n\n%20s", "");
        out += Gbk("====   方位角观测值平差成果  ====\n");
        out += "\n    P1     P2        T          V         T+V         mT        S        ms";
        for (int j = 0; j < AzimuthCount(); ++j) {
            double azimuth, distance, mt, ms;
            precisions(aziFrom_[j], aziTo_[j], &azimuth, &distance, &mt, &ms);
            out += FormatC("\n%6s", PointName(aziFrom_[j]).c_str());
            out += FormatC("%7s", PointName(aziTo_[j]).c_str());
            out += FormatC("%14.6lf %8.4lf ", ondrava::ReportAngle(aziValue_[j] * rho), aziResidual_[j]);
            out += FormatC("%13.6lf %6.3lf", ondrava::ReportAngle(azimuth * rho), mt);
            // This table gives the distance precision in metres.
            out += FormatC("%12.3lf  %6.3lf", distance, ms);
            if (aziUse_[j] == 0) out += Gbk(" 有粗差");
        }
    }
}

// The result tables come first. WriteResultReport catches its own lack of memory, so the closure
// tables are still tried after a first part that was cut short.
std::string CPlaneNetwork::BuildClosureReport() const {
    std::string out;
    try {
        plane_.WriteResultReport(out);
        AppendClosureTables(out);
    } catch (const std::bad_alloc&) {
    }
    return out;
}

void CPlaneNetwork::AppendClosureTables(std::string& out) const {
    const std::string exceeded = Gbk("    超限");
    // The engine is a parameter because plane and height points are numbered separately: the same
    // number can stand for different names in plane_ and height_. Points 4, 7 and 2 give their
    // three names joined by " - ".
    auto names = [&out](const CNetAdjust& engine, auto begin, auto end) {
        for (auto p = begin; p != end; ++p) {
            if (p != begin) out += " - ";
            out += engine.PointName(*p);
        }
    };

    // Triangles: the sum of the three angles against 180 degrees, in seconds.
    out += Gbk("\n\n\n            ====  三角形闭合差 ====\n");
    const auto& triangles = plane_.Triangles();
    if (!triangles.empty()) out += "\nNo.   P1     P2     P3        m        T\n";
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const NET_TRIANGLE& triangle = triangles[t];
        // angleSum is in degrees, so a sum of 180.002 gives a closure of 7.2 seconds.
        const double w = (triangle.angleSum - 180.0) * 3600.0;
        out += FormatC("\n%2d %6s ", static_cast<int>(t + 1), plane_.PointName(triangle.a).c_str());
        out += FormatC("%6s %6s    ", plane_.PointName(triangle.d).c_str(), plane_.PointName(triangle.b).c_str());
        // The sign is written by hand so that positive closures carry a plus: -3.456 prints as
        // -3.46 and 3.456 as +3.46.
        out += w < 0.0 ? FormatC("-%3.2f", std::fabs(w)) : FormatC("+%3.2f", w);
        out += FormatC("    %3.1f", settings_.triangleLimit);
        // The test is strict, so a closure equal to the limit passes. The sign of the limit
        // setting has no effect here.
        if (std::fabs(w) > std::fabs(settings_.triangleLimit)) out += exceeded;
    }

    // Azimuth routes: n angles, limit a sqrt(n) seconds.
    out += Gbk("\n\n\n            ====  方位角闭合差 ====\n");
    const auto& routes = plane_.AzimuthRoutes();
    if (!routes.empty()) out += "\nNo.   n       m       T            P\n";
    for (std::size_t r = 0; r < routes.size(); ++r) {
        const NET_AZIMUTH_ROUTE& route = routes[r];
        // A skipped route still uses up its number, because the first column comes from the index
        // r and not from a count of printed rows.
        if (route.points.empty()) continue;
        // The first and last points of the list are not counted: 6 points give n = 4, and a
        // coefficient of 5 then allows 5 x 2 = 10 seconds. A list of one point would give -1,
        // which the clamp turns into a limit of 0.
        const int count = static_cast<int>(route.points.size()) - 2;
        const double closure = route.closure * 3600.0;
        const double limit = settings_.azimuthCoefficient * std::sqrt(std::max(0, count));
        out += FormatC("\n%2d  %4d  ", static_cast<int>(r + 1), count);
        out += FormatC("%8.2f    ", closure);
        out += FormatC("%4.1f        ", limit);
        names(plane_, route.points.begin(), route.points.end());
        if (limit < std::fabs(closure)) out += exceeded;
    }

    // Traverses: relative closure 1/K against 1/N. A traverse that closes exactly, or so nearly that
    // K exceeds any integer, is within every limit.
    out += Gbk("\n\n\n            ====  导线段闭合差 ====\n");
    const auto& traverses = plane_.Traverses();
    if (!traverses.empty())
        out += "\nNo.   n           L             fx             fy        f              m            T              "
               "P\n";
    for (std::size_t t = 0; t < traverses.size(); ++t) {
        const NET_TRAVERSE& traverse = traverses[t];
        if (traverse.points.empty()) continue;
        // The linear closure is the length of the vector (fx, fy). Parts of 0.03 m and 0.04 m give
        // f = 0.05 m, and a traverse of 1000 m then has K = 20000, printed as 1/20000.
        const double f = std::sqrt(traverse.fx * traverse.fx + traverse.fy * traverse.fy);
        const double ratio = traverse.length / f;
        // Division by a zero f gives infinity or NaN, so this flag is tested before k is printed
        // or compared. 2147483648 is one more than the largest 32-bit int.
        const bool exact = f == 0.0 || ratio >= 2147483648.0;
        const int k = ondrava::SaturateToInt(ratio);
        out += FormatC("\n%2d  %4d    ", static_cast<int>(t + 1), static_cast<int>(traverse.points.size()) - 2);
        out += FormatC("%12.2lf    ", traverse.length);
        out += FormatC("%8.2f    ", traverse.fx * 1000.0);
        out += FormatC("%8.2f    ", traverse.fy * 1000.0);
        out += FormatC("%8.2f    ", f * 1000.0);
        out += exact ? Gbk("1/∞    ") : FormatC("1/%d    ", k);
        // A limit of 0 means that no limit is set: nothing is printed for it, and the test at the
        // end of the row cannot succeed, as no absolute value is below 0.
        if (settings_.traverseLimit != 0.0)
            out += FormatC("1/%d    ", ondrava::SaturateToInt(settings_.traverseLimit));
        names(plane_, traverse.points.begin(), traverse.points.end());
        // A larger K is a better traverse, so the comparison runs the other way from the other
        // tables: with a limit of 10000, 1/8000 is marked and 1/20000 is not.
        if (!exact && std::abs(static_cast<double>(k)) < settings_.traverseLimit) out += exceeded;
    }

    // Levelling routes and loops of the height part: closures in mm, limit a sqrt(L km).
    out += Gbk("\n\n\n            ====  高程闭合差 ====\n");
    const auto& rows = height_.ClosureRows();
    if (!rows.empty()) out += "\nNo.   L           m         T            P\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const LEVEL_CLOSURE_ROW& row = rows[r];
        // The fixed part of a row is three numbers, and the point list starts after them. A
        // shorter row would make the reads below and begin() + 3 invalid.
        if (row.size() < 3) continue;
        const double km = row[0] / 1000.0;
        const double closure = row[1] / 10.0;
        // The limit is worked out from the current settings, not taken from row[2]. A row starting
        // 4000, -35 means 4 km and -3.5 mm; a coefficient of 20 allows 20 x 2 = 40 mm.
        const double limit = settings_.heightCoefficient * std::sqrt(std::max(0.0, km));
        out += FormatC("\n%2d   ", static_cast<int>(r + 1));
        out += FormatC("%6.2f    ", km);
        out += FormatC("%6.1f    ", closure);
        out += FormatC("%6.1f        ", limit);
        names(height_, row.begin() + 3, row.end());
        if (limit < std::fabs(closure)) out += exceeded;
    }
    out += "\n\n";
}

// Returns 1 when the file was replaced, -9 when it was not and -1 for a null or empty path. The
// whole text is built in memory before the file is touched.
int CPlaneNetwork::WriteClosureReport(const char* path) const {
    if (path == nullptr || *path == '\0') return -1;
    const std::string text = BuildClosureReport();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    return ondrava::WriteFileAtomically(path, std::span<const unsigned char>(bytes, text.size())).Replaced() ? 1 : -9;
}
