#include "adjust/packed_cholesky.h"

#include "adjust/net_adjust.h"

#include <cmath>
#include <new>
#include <stdexcept>

namespace ondrava {

bool PackedCholesky::Factor(const double* packed, int n) {
    ok_ = false;
    n_ = 0;
    if (n < 0 || (n > 0 && packed == nullptr)) return false;
    try {
        Eigen::MatrixXd dense(n, n);
        std::size_t k = 0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i <= j; ++i, ++k)
                dense(i, j) = dense(j, i) = packed[k];
        llt_.compute(dense);
        if (llt_.info() != Eigen::Success) return false;
        const Eigen::MatrixXd& factor = llt_.matrixLLT();
        for (int i = 0; i < n; ++i) {
            const double root = factor(i, i);
            const double pivot = root * root;
            if (!(std::isfinite(pivot) && pivot > 0.0 && pivot > kPivotTolerance * dense(i, i))) return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    n_ = n;
    ok_ = true;
    return true;
}

bool PackedCholesky::Solve(const double* rhs, double* x) const {
    if (!ok_) return false;
    if (n_ == 0) return true;
    try {
        const Eigen::Map<const Eigen::VectorXd> b(rhs, n_);
        Eigen::Map<Eigen::VectorXd>(x, n_) = llt_.solve(b);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool PackedCholesky::WriteInverse(double* packed) const {
    if (!ok_) return false;
    if (n_ == 0) return true;
    try {
        const Eigen::MatrixXd inverse = llt_.solve(Eigen::MatrixXd::Identity(n_, n_));
        std::size_t k = 0;
        for (int j = 0; j < n_; ++j)
            for (int i = 0; i <= j; ++i, ++k)
                packed[k] = inverse(i, j);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace ondrava
