#pragma once
// The plane network engine: direction sets, observed azimuths and distances adjusted by iterated
// parametric least squares. It finds approximate coordinates for the unknown points itself
// (intersection, polar, resection and trilateration, partly in a local frame carried onto the known
// points by a similarity), lists the triangle, azimuth and traverse closures of the network, iterates
// the linearised solution until the coordinate corrections fall to 0.01 m, and writes the result
// tables of the report.
//
// X is north and Y east, in metres; azimuths run clockwise from X. Angles inside are radians, the
// closure records hold degrees, misclosures and residuals of angles are seconds.
//
// Accuracy: the last solution applied moves no coordinate more than kConvergence (0.01 m), and what
// the linearisation leaves after it is far smaller (on networks of 300 m to 1.3 km sights with
// errors of seconds and millimetres the coordinates agree with an independent Gauss-Newton solution
// to 1e-6 m, sigma0 and the point precisions to 1e-4 of their value). The caller reads results only
// after Adjust returns 1 (0 is nothing to adjust, or a failure whose message has been shown, the
// coordinates then the approximate ones).
//
// Unknowns: X of point i at 2i, Y at 2i+1, then the orientation of set h at 2n+h (seconds).
//
// Filling: names of the known points first (FindOrAddPoint), then every other name; Size once; the
// known count, precisions and known coordinates; then the sets with their directions (AddSet, then
// AddDirection for each of its directions), the distances and the azimuths.

#include "adjust/net_adjust.h"

#include <string>
#include <vector>

// A closure triangle: points a, d, b (a sees b, then d clockwise less than 180 degrees on), and the sum
// of its three measured angles in degrees.
struct NET_TRIANGLE {
    int a = 0;
    int d = 0;
    int b = 0;
    double angleSum = 0.0;
};

// An azimuth route: the back-sight of its start, its stations, and the point whose azimuth closes it;
// closure = propagated azimuth - known azimuth, degrees in (-180, 180].
struct NET_AZIMUTH_ROUTE {
    std::vector<int> points;
    double closure = 0.0;
};

// A traverse between known points: back-sight, stations, closing known point; length the sum of the
// legs (m); fx, fy the closing point's known X, Y minus those carried along the traverse (m).
struct NET_TRAVERSE {
    std::vector<int> points;
    double length = 0.0;
    double fx = 0.0;
    double fy = 0.0;
};

// atan2(dY, dX) from point i to point j of an array of (X, Y) pairs, in [0, 2 pi); 0 for a null array.
double GetPointArrayAzimuth(const double* points, int i, int j);

class CPlaneAdjust : public CNetAdjust {
public:
    static constexpr double kRho = 206264.80624709636;
    // Azimuth residuals were always scaled with this shorter value.
    static constexpr double kRhoShort = 206264.806247;
    // X of a point without coordinates; any X above kMissingAbove counts as none.
    static constexpr double kNoCoordinate = 1e30;
    static constexpr double kMissingAbove = 1e29;
    // Added to both diagonal elements of a known point.
    static constexpr double kKnownWeight = 1e20;
    // The iteration stops when the largest coordinate correction is at most this (m).
    static constexpr double kConvergence = 0.01;
    // The 102nd solution fails.
    static constexpr int kMaxSolutions = 101;
    // Station visits of one closure search start: a dense network has far more routes than anyone
    // could read, and would keep the program busy for hours.
    static constexpr long kMaxSearchVisits = 100000;

    // The precisions of a new engine: directions 1", azimuths 1", distances 2 + 2 (the store sets its
    // own: metres and a ratio).
    CPlaneAdjust() = default;

    // Empties the engine: names, arrays, closure lists; counts and sigma0 0; precisions as constructed.
    void Reset();

    // ---- Filling ----

    // Sizes every array for the names entered so far and the given numbers of sets, directions,
    // distances and azimuths (u = 2n + sets unknowns). Coordinates start at kNoCoordinate. false without
    // memory or for a negative count (the engine stays unsized). `bytes` receives the number of bytes
    // asked for.
    bool Size(int sets, int directions, int distances, int azimuths, long long* bytes = nullptr);
    bool IsSized() const { return sized_; }
    void SetKnownCount(int k);
    // Directions and azimuths in seconds; distances a + b D with a in metres and b a ratio.
    void SetPrecisions(double directionSeconds, double azimuthSeconds, double distanceConstant,
                       double distanceRatio);
    bool SetCoordinates(int point, double x, double y);
    // Opens the set of `station`; its index, or -1 (full, or a bad point).
    int AddSet(int station);
    // A direction of the last set opened, reduced to the set's zero direction (radians).
    int AddDirection(int target, double radians);
    int AddDistance(int from, int to, double metres);
    int AddAzimuth(int from, int to, double radians);
    // Use flags, one per observation: the directions first, then the distances, then the azimuths.
    // 0 keeps an observation out of the normal equations and of VtPV. false for a bad index.
    bool SetUseFlag(int observation, int flag);
    int UseFlag(int observation) const;

    // 1 when adjusted. 0 when there is nothing to adjust (no point; the adjusted flag then 1), for an
    // unsized engine, and on every failure, its message shown: "方向值中误差不能为0。", the points
    // without approximate coordinates, "法方程系数阵不满秩！", "平差计算错误" (also when memory runs
    // out). Never 1 with a value that is not finite. After a failure the coordinates are the
    // approximate ones.
    int Adjust();

    // The result tables of the report (GBK text), appended to `out`.
    void WriteResultReport(std::string& out) const;

    // ---- Coefficients of adjusted functions ----

    // Azimuth a -> b (radians, 0 to 2 pi) from the current coordinates, with its coefficients in seconds
    // per metre: (rho dY/S^2, -rho dX/S^2, -rho dY/S^2, rho dX/S^2) on columns (2a, 2a+1, 2b, 2b+1).
    double GetAzimuthCoefficients(int a, int b, double coef[4], int col[4]) const;
    // Distance a -> b with (-dX/S, -dY/S, dX/S, dY/S) on the same columns.
    double GetDistanceCoefficients(int a, int b, double coef[4], int col[4]) const;
    // f'Qf over the inverse normal matrix; 0 when |f'Qf| < 1e-8.
    double GetFunctionCofactor(const double coef[4], const int col[4]) const;

    // ---- Lookups ----

    // The first distance observed between p and q, either way; kNoCoordinate when none.
    double FindDistance(int p, int q) const;
    // In the first set of `station` holding both targets: reading to `to` minus reading to `from`, in
    // [0, 2 pi); -1 when none.
    double GetSetAngle(int station, int from, int to) const;
    // Azimuth p -> q in degrees: from the coordinates of two known points, else from an observed
    // azimuth p -> q, or q -> p turned by 180. false (and 0) when p = q or none is known.
    bool GetKnownAzimuth(int p, int q, double* degrees) const;

    // ---- Approximate coordinates: the steps of ComputeApproxCoordinates ----
    // Each placing step works on an array of 2n coordinates and returns the number of points still
    // without coordinates there (0: all placed; in the engine's own array the known points always
    // have theirs). A position that is not finite is not placed. A sweep that places nothing ends a
    // step: the next would place nothing either.

    // 1 when every unknown point got coordinates; 0 with "已知点少于 2 个" for fewer than two known
    // points, or when points remain (also when memory runs out).
    int ComputeApproxCoordinates();
    // Carries the points of a local frame onto the known points by the similarity of the first pair
    // of known points placed in it; fills only unknown points still without coordinates.
    int TransformLocalSolution(const std::vector<double>& local);
    int IntersectByAngles(std::vector<double>& xy) const;
    int PolarByDirectionAndDistance(std::vector<double>& xy) const;
    int Resection(std::vector<double>& xy) const;
    int IntersectByDistances(std::vector<double>& xy) const;

    // ---- Closure searches, steps of Adjust ----

    void FindTriangles();
    void FindAzimuthRoutes();
    void FindTraverses();
    // A search start was cut at kMaxSearchVisits since the lists were last emptied.
    bool SearchWasCut() const { return searchCut_; }

    // ---- Results and inputs ----

    int KnownCount() const { return known_; }
    int SetCount() const { return static_cast<int>(setStation_.size()); }
    int DirectionCount() const { return static_cast<int>(dirTarget_.size()); }
    int DistanceCount() const { return static_cast<int>(distFrom_.size()); }
    int AzimuthCount() const { return static_cast<int>(aziFrom_.size()); }
    int UnknownCount() const { return 2 * PointCount() + SetCount(); }
    double Sigma0() const { return sigma0_; }
    double VtPV() const { return vtpv_; }
    double DirectionError() const { return sigmaDirection_; }
    double AzimuthError() const { return sigmaAzimuth_; }
    double DistanceConstant() const { return distanceA_; }
    double DistanceRatio() const { return distanceB_; }

    // (X, Y) pairs of every point.
    const std::vector<double>& Coordinates() const { return xy_; }
    bool HasCoordinates(int point) const;
    // Station of each set; first direction of set h (h = SetCount() gives the direction count).
    const std::vector<int>& SetStations() const { return setStation_; }
    int SetStart(int h) const;
    const std::vector<int>& DirectionTargets() const { return dirTarget_; }
    const std::vector<double>& Directions() const { return dirValue_; }
    // Misclosures while iterating, residuals after (seconds).
    const std::vector<double>& DirectionResiduals() const { return dirResidual_; }
    const std::vector<int>& DistanceFrom() const { return distFrom_; }
    const std::vector<int>& DistanceTo() const { return distTo_; }
    const std::vector<double>& Distances() const { return distValue_; }
    const std::vector<double>& DistanceResiduals() const { return distResidual_; }
    const std::vector<int>& AzimuthFrom() const { return aziFrom_; }
    const std::vector<int>& AzimuthTo() const { return aziTo_; }
    const std::vector<double>& Azimuths() const { return aziValue_; }
    const std::vector<double>& AzimuthResiduals() const { return aziResidual_; }
    // Packed (PackedIndex); after Adjust the inverse Q of the converged solution.
    const std::vector<double>& NormalMatrix() const { return normal_; }
    const std::vector<double>& Corrections() const { return correction_; }
    const std::vector<NET_TRIANGLE>& Triangles() const { return triangles_; }
    const std::vector<NET_AZIMUTH_ROUTE>& AzimuthRoutes() const { return azimuthRoutes_; }
    const std::vector<NET_TRAVERSE>& Traverses() const { return traverses_; }

private:
    class SearchState;

    // ComputeApproxCoordinates, with std::bad_alloc let through to Adjust.
    int PlaceApproxCoordinates();
    bool Missing(const std::vector<double>& xy, int point) const;
    // Points without coordinates in an array, from point `from` on. The placing steps count every
    // point: in a local frame the known points must be placed too, or no similarity can carry the
    // frame onto them (the station of a free set stands at the origin, and its polar sights would
    // never place the second known point). In the engine's own array the known points always have
    // coordinates.
    int CountMissing(const std::vector<double>& xy, int from = 0) const;
    // Azimuth from -> to from an array, radians in [0, 2 pi).
    double ArrayAzimuth(const std::vector<double>& xy, int from, int to) const;
    // The reading of the first direction of set h to `target`; false when the set has none.
    bool SetReading(int h, int target, double* reading, int* index = nullptr) const;
    // The angle at `station` from `from` to `to` in degrees, from the last of its sets holding both.
    bool LastSetAngleDegrees(int station, int from, int to, double* degrees) const;
    // The first azimuth observed from -> to, radians.
    bool ObservedAzimuth(int from, int to, double* radians) const;

    // The polar step; observed azimuths belong to the known points' frame and are left out of a local
    // frame, where they would place points in the wrong orientation.
    int PlacePolar(std::vector<double>& xy, bool useObservedAzimuths) const;

    // Adjust, with std::bad_alloc let through.
    int AdjustNetwork();
    void AppendResultTables(std::string& out) const;
    void AddErrorEquation(const double* coef, const int* col, int count, double p, double l);
    void FormNormalEquations();
    void ComputeResiduals();
    void RestoreApproxCoordinates();

    void TraceAzimuthRoutes(int start, int backSight, double incoming, SearchState& state);
    void TraceTraverses(int start, int backSight, double incoming, SearchState& state);
    void EnterAzimuthRoute(NET_AZIMUTH_ROUTE route);
    void EnterTraverse(NET_TRAVERSE traverse);
    void ClearClosures();

    bool sized_ = false;
    int known_ = 0;
    // What Size made room for.
    int setCapacity_ = 0, directionCapacity_ = 0, distanceCapacity_ = 0, azimuthCapacity_ = 0;
    double sigma0_ = 0.0;
    double vtpv_ = 0.0;
    double sigmaDirection_ = 1.0;
    double sigmaAzimuth_ = 1.0;
    double distanceA_ = 2.0;
    double distanceB_ = 2.0;
    bool searchCut_ = false;

    std::vector<double> xy_;
    std::vector<int> setStation_, setStart_;
    std::vector<int> dirTarget_;
    std::vector<double> dirValue_, dirResidual_;
    std::vector<int> distFrom_, distTo_;
    std::vector<double> distValue_, distResidual_;
    std::vector<int> aziFrom_, aziTo_;
    std::vector<double> aziValue_, aziResidual_;
    std::vector<int> dirUse_, distUse_, aziUse_;
    std::vector<double> normal_, rhs_, correction_;
    std::vector<NET_TRIANGLE> triangles_;
    std::vector<NET_AZIMUTH_ROUTE> azimuthRoutes_;
    std::vector<NET_TRAVERSE> traverses_;
};
