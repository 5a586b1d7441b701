#pragma once
// The one solver of both adjustment engines (used inside adjust/ only): the packed normal matrix is
// unpacked into a dense one and factorised by Cholesky (Eigen::LLT). A pivot that is not finite or not
// above kPivotTolerance times its unknown's own diagonal element refuses the matrix, so that a
// singular network, NaN or infinity never passes as a solution. The inverse is formed only when a
// caller keeps it.

#include <Eigen/Cholesky>
#include <Eigen/Core>

namespace ondrava {

class PackedCholesky {
public:
    // Factorises the matrix of order n held packed in `packed`. false when a pivot vanishes, for
    // n < 0, or without memory; the factor is then unusable.
    bool Factor(const double* packed, int n);
    // x = N^-1 rhs (n values each). false without a factor or without memory.
    bool Solve(const double* rhs, double* x) const;
    // Writes N^-1 packed over `packed`. false without a factor or without memory (nothing written).
    bool WriteInverse(double* packed) const;

private:
    Eigen::LLT<Eigen::MatrixXd> llt_;
    int n_ = 0;
    bool ok_ = false;
};

} // namespace ondrava
