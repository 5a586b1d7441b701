/*
 * Converts points by running cs2cs as a child process: they are written to a text file that the
 * shell redirects to it, and its output is read back through a pipe, one line per point. Trouble
 * with the process is reported as a failure of the running test and does not end it.
 */
#include "tests/tools/proj_oracle.h"

#include "platform/number_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

namespace ondrava::test {

// PROJ takes the inverse flattening, hence 1 / f; f must not be 0, so a sphere cannot be given
// this way.
std::string ProjEllipsoid(double a, double f) { return FormatC("+a=%.17g +rf=%.17g", a, 1.0 / f); }

std::vector<Triple> RunCs2cs(const std::string& from, const std::string& to, const std::vector<Triple>& points) {
    TempFolder folder;
    std::string input;
    for (const Triple& p : points) input += FormatC("%.17g %.17g %.17g\n", p[0], p[1], p[2]);
    const std::string file = folder.WriteFile("points.txt", input);
    // Twelve decimals: degrees to 1e-12 (0.1 micrometre), metres to a picometre.
    const std::string command = "cs2cs -f %.12f " + from + " +no_defs +to " + to + " +no_defs < " + file;
    std::vector<Triple> out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run cs2cs (scripts/install-deps.sh installs proj-bin)";
        return out;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::string a, b, c;
        fields >> a >> b >> c;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Text that is not a number, as for a refused point, becomes NaN and keeps its row, so
        // later rows stay matched to their points.
        auto number = [&](const std::string& text) { return ParseWholeNumberC(text).value_or(nan); };
        out.push_back({number(a), number(b), number(c)});
    }
    const int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << command;
    EXPECT_EQ(out.size(), points.size()) << command << " (scripts/install-deps.sh installs proj-bin)";
    // Missing rows are filled with NaN and surplus ones dropped, so callers can index by input
    // point even after the count check has failed.
    out.resize(points.size(), Triple{std::nan(""), std::nan(""), std::nan("")});
    return out;
}

} // namespace ondrava::test
