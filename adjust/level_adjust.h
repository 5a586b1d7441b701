#pragma once
// The height (levelling) network engine: height differences between named points turned into
// adjusted heights by parametric least squares, with the closures of the levelling routes between
// known points and of the closed loops of the network. A store fills it (the levelling store from
// its sections, the control network store from the height part of its observations), calls Adjust,
// and the views read the results.
//
// Filling: enter the known points' names first (FindOrAddPoint), then every other name; Size once for
// the observations to come; SetKnownCount, SetClosureCoefficient, SetHeight for the known points;
// AddObservation for each height difference.
//
// Accuracy: one linear least-squares solution by Cholesky factorisation, no iteration: heights agree
// with a dense least-squares solution to 1e-6 m and sigma0 to 1e-9, and the closure rows are
// truncated to 0.1 mm (LEVEL_CLOSURE_ROW). The caller reads results only after Adjust returns 1 (0 is
// nothing to adjust, or a failure whose message has been shown).

#include "adjust/net_adjust.h"

#include <span>
#include <vector>

// One closure of a route or loop: [0] length, truncation of 1000 x sum(1/p) (metres when p = 1/L with L
// in km; thousandths of a station when p = 1/N); [1] the closure w negated in 0.1 mm, moved 0.01 away
// from zero before truncation; [2] the limit in 0.1 mm, truncation of 10 c sqrt(sum(1/p)); from [3]
// on, the point numbers of the route or loop.
using LEVEL_CLOSURE_ROW = std::vector<int>;

namespace ondrava {

int EncodeClosureLength(double sumInverseWeights);
int EncodeClosure(double closureMetres);
int EncodeClosureLimit(double coefficient, double sumInverseWeights);

} // namespace ondrava

class CLevelAdjust : public CNetAdjust {
public:
    // A height below -9999 is not known yet.
    static constexpr double kUnknownHeight = -9999.9;
    // The diagonal element that holds a known point.
    static constexpr double kKnownWeight = 1e30;

    // Empties the engine: names, arrays, closure rows; counts, sigma0 and the coefficient 0.
    void Reset();

    // Sizes every array for the names entered so far and up to `observationCapacity` observations:
    // heights kUnknownHeight, all else 0. false without memory (the engine stays unsized).
    bool Size(int observationCapacity);
    bool IsSized() const { return sized_; }
    // The first k names are the known points (clamped to the names there are).
    void SetKnownCount(int k);
    // n of the limit n sqrt(L) in millimetres.
    void SetClosureCoefficient(double coefficient) { coefficient_ = coefficient; }
    // false for an index outside the sized table.
    bool SetHeight(int point, double height);
    // Appends the observation from -> to with height difference dh (m) and weight p; its index, or -1
    // when the engine is full or an index lies outside the point table.
    int AddObservation(int from, int to, double dh, double weight);

    // 1 when adjusted; 0 when there is nothing to adjust (the adjusted flag then 1), for an unsized
    // engine, or when a step fails (its message shown). One linear solution, no iteration.
    int Adjust();

    // ---- The steps of Adjust, in its order ----

    // Heights of the unknown points carried from the known ones; 1, or 0 with "近似高程计算失败".
    int ComputeApproxHeights();
    // A closure row for every pair of known points joined by a levelling route.
    void FindRouteClosures();
    // A closure row for every closed loop, each observation in at most one listed loop.
    void FindLoopClosures();
    void FormNormalEquations();
    // Solves, keeps the inverse in the normal matrix and adds the corrections to the heights. 1, or 0
    // with "\n法方程系数矩阵降秩!" (heights unchanged).
    int InvertNormalMatrix();
    // Residuals v = H[to] - H[from] - dh; returns sum p v^2.
    double ComputeVtPV();
    // Shortest routes (lengths 1/p) from source over every observation but `excluded` (-1: none), by
    // repeated relaxation in observation order; which of several equally short routes is kept depends
    // on that order, and the closure rows list its points. Arrays of PointCount() entries.
    void FindShortestPaths(int source, int excluded, int* pred, double* sumDh, double* length) const;

    // ---- Results ----

    int KnownCount() const { return known_; }
    int ObservationCount() const { return observations_; }
    double ClosureCoefficient() const { return coefficient_; }
    double Sigma0() const { return sigma0_; }
    // Per point: heights (known, then approximate, then adjusted) and the last corrections.
    const std::vector<double>& Heights() const { return height_; }
    const std::vector<double>& Corrections() const { return correction_; }
    // Per observation.
    std::span<const int> From() const { return {from_.data(), Count()}; }
    std::span<const int> To() const { return {to_.data(), Count()}; }
    std::span<const double> HeightDifferences() const { return {dh_.data(), Count()}; }
    std::span<const double> Weights() const { return {weight_.data(), Count()}; }
    std::span<const double> Residuals() const { return {residual_.data(), Count()}; }
    // Packed (PackedIndex); after Adjust the cofactor matrix Q.
    const std::vector<double>& NormalMatrix() const { return normal_; }
    const std::vector<double>& RightHandSide() const { return rhs_; }
    const std::vector<LEVEL_CLOSURE_ROW>& ClosureRows() const { return rows_; }

private:
    std::size_t Count() const { return static_cast<std::size_t>(observations_); }
    // The relaxation of FindShortestPaths over every observation in each pass, with no memory of its
    // own; the arrays hold the start.
    void RelaxInFullPasses(int m, int excluded, int* pred, double* sumDh, double* length) const;
    // Appends a row; false without memory (the row is then left out).
    bool AppendRow(double sumInverseWeights, double closure, std::vector<int> points);

    bool sized_ = false;
    int known_ = 0;
    int observations_ = 0;
    double coefficient_ = 0.0;
    double sigma0_ = 0.0;
    std::vector<int> from_, to_;
    std::vector<double> dh_, weight_, residual_;
    std::vector<double> height_, correction_, normal_, rhs_;
    std::vector<LEVEL_CLOSURE_ROW> rows_;
};
