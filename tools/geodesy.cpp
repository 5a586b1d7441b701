#include "tools/geodesy.h"

namespace ondrava {

ELLIPSOID DescribeEllipsoid(double a, double f) {
    ELLIPSOID e;
    e.a = a;
    e.f = f;
    e.b = (1.0 - f) * a;
    e.e2 = 1.0 - (1.0 - f) * (1.0 - f);
    e.ep2 = 1.0 / ((1.0 - f) * (1.0 - f)) - 1.0;
    return e;
}

ELLIPSOID_TERMS ComputeEllipsoidTerms(double, double, double) { return {}; }
double MeridianArc(double, double, double) { return 0.0; }
void GaussForward(double, double, double, double, double, double& x, double& y) { x = y = 0.0; }
int GaussInverse(double, double, double, double, double, double, double& B, double& L) {
    B = L = 0.0;
    return -1;
}
void GeodeticToCartesian(double, double, double, double, double, double& X, double& Y, double& Z) { X = Y = Z = 0.0; }
void CartesianToGeodetic(double, double, double, double, double, double, double, double& B, double& L, double& H) {
    B = L = H = 0.0;
}
ELLIPSOID ChangeEllipsoid(double a, double f, double, double, double, int) { return DescribeEllipsoid(a, f); }
GeodeticCorrection EllipsoidChangeCorrection(double, double, double, double, double, double, int, double, double) {
    return {};
}

} // namespace ondrava
