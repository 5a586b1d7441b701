#include "adjust/packed_cholesky.h"

#include "adjust/net_adjust.h"

#include <Eigen/Cholesky>

#include <sys/mman.h>

#include <cmath>
#include <cstdlib>
#include <new>

namespace ondrava {

namespace {

using Block = Eigen::Ref<Eigen::MatrixXd>;

// A large page: storage of at least this size is asked for in large pages.
constexpr std::size_t kLargePage = 2u << 20;

// Below this order a block is worked column by column; above it the halves go through Eigen's
// blocked triangular products, where the time is.
constexpr Eigen::Index kLeafOrder = 48;

// U^-1 in place, U upper triangular with a non-zero diagonal (the lower triangle is not read).
//   [U11 U12; 0 U22]^-1 = [U11^-1, -U11^-1 U12 U22^-1; 0, U22^-1]
// The corner is solved from both sides in place before the halves are inverted: no temporaries.
void InvertUpper(Block u) {
    const Eigen::Index n = u.rows();
    if (n <= kLeafOrder) {
        for (Eigen::Index j = 0; j < n; ++j) {
            u(j, j) = 1.0 / u(j, j);
            if (j == 0) continue;
            // Column j above the diagonal: -u_jj^-1 times the inverted block before it times itself.
            const Eigen::VectorXd above = u.topLeftCorner(j, j).triangularView<Eigen::Upper>() * u.col(j).head(j);
            u.col(j).head(j) = -u(j, j) * above;
        }
        return;
    }
    const Eigen::Index n1 = n / 2;
    const Eigen::Index n2 = n - n1;
    Block u11 = u.topLeftCorner(n1, n1);
    Block u12 = u.topRightCorner(n1, n2);
    Block u22 = u.bottomRightCorner(n2, n2);
    u11.triangularView<Eigen::Upper>().solveInPlace(u12);                        // U11^-1 U12
    u22.triangularView<Eigen::Upper>().solveInPlace<Eigen::OnTheRight>(u12);     // ... U22^-1
    u12 = -u12;
    InvertUpper(u11);
    InvertUpper(u22);
}

// W W' in place over W, upper triangular (only the upper triangle of the result is written);
// `spare` holds at least the corner of the first split.
//   [W11 W12; 0 W22] [W11 W12; 0 W22]' = [W11 W11' + W12 W12', W12 W22'; ., W22 W22']
void MultiplyByTranspose(Block w, Block spare) {
    const Eigen::Index n = w.rows();
    if (n <= kLeafOrder) {
        const Eigen::MatrixXd upper = w.triangularView<Eigen::Upper>();
        const Eigen::MatrixXd product = upper * upper.transpose();
        w.triangularView<Eigen::Upper>() = product;
        return;
    }
    const Eigen::Index n1 = n / 2;
    const Eigen::Index n2 = n - n1;
    Block w11 = w.topLeftCorner(n1, n1);
    Block w12 = w.topRightCorner(n1, n2);
    Block w22 = w.bottomRightCorner(n2, n2);
    MultiplyByTranspose(w11, spare);
    w11.selfadjointView<Eigen::Upper>().rankUpdate(w12); // + W12 W12'
    Block corner = spare.topLeftCorner(n1, n2);
    corner.noalias() = w12 * w22.triangularView<Eigen::Upper>().transpose(); // W12 W22'
    w12 = corner;
    MultiplyByTranspose(w22, spare);
}

} // namespace

void PackedCholesky::FreeStorage::operator()(double* p) const {
    std::free(p);
}

bool PackedCholesky::Reserve(int n) {
    const std::size_t order = static_cast<std::size_t>(n);
    const std::size_t wanted = order * order + (order / 2) * (order - order / 2);
    if (wanted <= capacity_) return true;
    storage_.reset();
    capacity_ = 0;
    const std::size_t bytes = wanted * sizeof(double);
    const bool large = bytes >= kLargePage;
    const std::size_t alignment = large ? kLargePage : 64;
    const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
    void* block = std::aligned_alloc(alignment, rounded);
    if (block == nullptr) return false;
    // Only advice: where the system has no large pages the block is as good in small ones.
    if (large) madvise(block, rounded, MADV_HUGEPAGE);
    storage_.reset(static_cast<double*>(block));
    capacity_ = rounded / sizeof(double);
    return true;
}

Eigen::Map<Eigen::MatrixXd> PackedCholesky::FactorMatrix() {
    return {storage_.get(), n_, n_};
}

Eigen::Map<Eigen::MatrixXd> PackedCholesky::SpareMatrix() {
    return {storage_.get() + static_cast<std::size_t>(n_) * n_, n_ / 2, n_ - n_ / 2};
}

bool PackedCholesky::Factor(const double* packed, int n) {
    ok_ = false;
    n_ = 0;
    if (n < 0 || (n > 0 && packed == nullptr)) return false;
    if (n == 0) {
        ok_ = true;
        return true;
    }
    if (!Reserve(n)) return false;
    n_ = n;
    try {
        // The packed columns go down the upper triangle's columns as they lie in memory.
        Eigen::Map<Eigen::MatrixXd> factor = FactorMatrix();
        Eigen::VectorXd diagonal(n);
        std::size_t k = 0;
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i <= j; ++i, ++k) factor(i, j) = packed[k];
            diagonal(j) = packed[k - 1];
        }
        Eigen::LLT<Eigen::Ref<Eigen::MatrixXd>, Eigen::Upper> llt(factor);
        if (llt.info() != Eigen::Success) return false;
        for (int i = 0; i < n; ++i) {
            const double root = factor(i, i);
            const double pivot = root * root;
            if (!(std::isfinite(pivot) && pivot > 0.0 && pivot > kPivotTolerance * diagonal(i))) return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    ok_ = true;
    return true;
}

bool PackedCholesky::Solve(const double* rhs, double* x) const {
    if (!ok_) return false;
    if (n_ == 0) return true;
    try {
        const Eigen::Map<const Eigen::MatrixXd> factor(storage_.get(), n_, n_);
        Eigen::VectorXd y = Eigen::Map<const Eigen::VectorXd>(rhs, n_);
        const auto u = factor.triangularView<Eigen::Upper>();
        u.transpose().solveInPlace(y); // U' y = rhs
        u.solveInPlace(y);             // U x = y
        Eigen::Map<Eigen::VectorXd>(x, n_) = y;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool PackedCholesky::WriteInverse(double* packed) {
    if (!ok_) return false;
    if (n_ == 0) return true;
    // The factor becomes the inverse where it lies: no second matrix of order n.
    ok_ = false;
    Eigen::Map<Eigen::MatrixXd> factor = FactorMatrix();
    try {
        Eigen::Map<Eigen::MatrixXd> spare = SpareMatrix();
        InvertUpper(factor);
        MultiplyByTranspose(factor, spare);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t k = 0;
    for (int j = 0; j < n_; ++j)
        for (int i = 0; i <= j; ++i, ++k) packed[k] = factor(i, j);
    return true;
}

} // namespace ondrava
