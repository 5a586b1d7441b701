#pragma once
// The adjustment report: the plane engine's result tables (CPlaneAdjust::WriteResultReport) and the
// control network's closure tables (CPlaneNetwork::WriteClosureReport), GBK text with "\n" line ends,
// formatted with C-locale printf formats, so that a "%6s" column counts GBK bytes.

namespace ondrava {

// An angle in seconds as the number +-ddd.mmssss the report prints with six decimals: rounded to
// the hundredth of a second it shows, with the carry into minutes and degrees (3599.996 gives 1.0,
// 3599.994 gives 0.595999), and a direction a hair below a full turn as 0. Not finite: as given.
double ReportAngle(double seconds);

} // namespace ondrava
