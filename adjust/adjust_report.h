#pragma once
// The adjustment report: the plane engine's result tables (CPlaneAdjust::WriteResultReport) and the
// control network's closure tables (CPlaneNetwork::WriteClosureReport), GBK text with "\n" line ends,
// formatted with C-locale printf formats, so that a "%6s" column counts GBK bytes.

namespace ondrava {

// An angle in seconds as the number +-ddd.mmssss the report prints (3600.0 gives 1.0, 3599.99996 gives
// 0.595999996: minutes and seconds are truncated with small guards, never rounded up).
double ReportAngle(double seconds);

} // namespace ondrava
