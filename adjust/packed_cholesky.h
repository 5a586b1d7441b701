#pragma once
// The one solver of both adjustment engines (used inside adjust/ only): the packed normal matrix N is
// unpacked into the upper triangle of a dense one and factorised in place by Cholesky (Eigen's
// blocked LLT), N = U'U. A pivot that is not finite or not above kPivotTolerance times its unknown's
// own diagonal element refuses the matrix, so that a singular network, NaN or infinity never passes
// as a solution. The inverse is formed only when a caller keeps it.
//
// The inverse is N^-1 = W W' with W = U^-1, both halves by recursive blocking on Eigen's triangular
// products and formed over the factor: n^3/3 multiply-adds, against n^3 for solving N X = I column
// by column. It agrees with that solve to rounding (tests compare the two on random networks).
//
// The dense matrix of a network of 1000 unknowns takes 8 MB. It is asked for in 2 MB pages where the
// system gives them: in 4 KB pages its first touch is 2048 page faults, which on a virtual machine
// cost as much as the factorisation.

#include <Eigen/Core>

#include <cstddef>
#include <memory>

namespace ondrava {

class PackedCholesky {
public:
    // Factorises the matrix of order n held packed in `packed`. false when a pivot vanishes, for
    // n < 0, or without memory; the factor is then unusable.
    bool Factor(const double* packed, int n);
    // x = N^-1 rhs (n values each). false without a factor or without memory.
    bool Solve(const double* rhs, double* x) const;
    // Writes N^-1 packed over `packed`, forming it over the factor: afterwards there is no factor
    // (Solve and WriteInverse give false until the next Factor). false without a factor or without
    // memory (nothing written).
    bool WriteInverse(double* packed);

private:
    struct FreeStorage {
        void operator()(double* p) const;
    };
    // The factor U (upper triangle; below it, nothing read) and the inverse's spare corner, in one
    // block of memory kept from one Factor to the next.
    Eigen::Map<Eigen::MatrixXd> FactorMatrix();
    Eigen::Map<Eigen::MatrixXd> SpareMatrix();
    bool Reserve(int n);

    std::unique_ptr<double[], FreeStorage> storage_;
    std::size_t capacity_ = 0; // doubles
    int n_ = 0;
    bool ok_ = false;
};

} // namespace ondrava
