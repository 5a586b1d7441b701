#pragma once
// Numbers as text, independent of the process locale. Stored files, the grid and reports all write
// and read numbers through here, so a decimal-comma desktop never turns 1.5 into "1,5" or reads
// "1.5" as 1.

#include <string>
#include <string_view>

namespace ondrava {

// printf formatting ("%8.3f", "%d", ...) with C-locale numbers.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// atof: skips leading blanks, reads the longest decimal number there ("12", "-1.5e3", ".5"), stops at
// the first character that does not belong to it. No number, "inf", "nan", hexadecimal text and
// results out of the double range give 0.
double ParseDoubleC(std::string_view text);

// atoi: skips leading blanks, reads an optional sign and digits, stops at the first non-digit; no
// number gives 0 and values beyond int saturate at its limits.
int ParseIntC(std::string_view text);

} // namespace ondrava
