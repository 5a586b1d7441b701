#pragma once
// printf's text for the conversions pages and files use most ("%10.4f", "%d", "K%d+%07.3f", "%s"),
// written without the C library: several times faster, and with the same characters. A double is
// rounded from its exact binary value to the nearest last decimal, a tie to even, as glibc's printf
// does in the default rounding mode (and as std::to_chars with a precision does, which writes the
// values beyond the usual range).

#include <cstdarg>
#include <string>

namespace ondrava {

// Appends `format` with its arguments to `out` exactly as vsnprintf in the C locale writes it, when
// the format holds only literal text, "%%" and conversions of the form %[flags][width][.precision]f
// or %[flags][width]d (also i and u), flags among "-+ 0", width and precision at most 99, length
// h, hh, l or ll on the integers and l on f, and texts %[-][width][.precision]s that are not null.
// Returns false otherwise, leaving `out` as it was.
// `args` is read through a copy, so the caller may hand it on to vsnprintf either way.
// `unsignedZero`: a negative f argument that shows only zeros is written as +0 ("%8.4f" of
// -0.00001 gives "  0.0000", not " -0.0000").
bool AppendPrintf(std::string& out, const char* format, va_list args, bool unsignedZero = false);

} // namespace ondrava
