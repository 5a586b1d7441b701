#pragma once
// The result tables of the control network's adjustment: points, directions, azimuths, distances,
// point errors, the forward/back distance pairs and the trigonometric heights.

#include "views/pages/grid_page.h"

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

class NetworkResultPages : public GridPage {
public:
    using GridPage::GridPage;
    void Fill(int kind) override;

    void FillNetPointPage();
    void FillDirectionResultPage();
    void FillAzimuthResultPage();
    void FillDistanceResultPage();
    void FillPointErrorPage();
    void FillDistancePairPage();
    void FillTrigHeightPage();
};

} // namespace ondrava
