#pragma once
// Values the control network's pages compute from the adjustment, apart from the grid.

namespace ondrava {

// A point's standard errors and error ellipse (metres, degrees) from its cofactors Qxx, Qyy, Qxy and
// the unit-weight error: the ellipse of the covariance sigma0² Q, so that E² + F² = Mx² + My². The
// azimuth of the major axis lies in [0, 180).
struct PointError {
    double mx = 0.0;
    double my = 0.0;
    double m = 0.0;
    double major = 0.0;
    double minor = 0.0;
    double azimuth = 0.0;
};
PointError ComputePointError(double qxx, double qyy, double qxy, double sigma0);

} // namespace ondrava
