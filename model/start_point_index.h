#pragma once
// The element start nearest to a plane point, by a grid over the starts: the answer of a scan of
// every start in order (the smallest distance as ComputeDistanceAzimuth gives it, the first of
// equals, none at kNoValue or beyond), found among the few starts round the point.

#include <vector>

namespace ondrava {

class StartPointIndex {
public:
    // Indexes the points (xs[i], ys[i]).
    void Build(const std::vector<double>& xs, const std::vector<double>& ys);
    // The index of the nearest point, -1 when none is nearer than kNoValue.
    int Nearest(double x, double y) const;

private:
    int Scan(double x, double y) const;

    std::vector<double> xs_, ys_;
    bool gridded_ = false; // else every point is scanned
    double left_ = 0.0, bottom_ = 0.0, cell_ = 1.0;
    int columns_ = 0, rows_ = 0;
    std::vector<int> cellFirst_; // points of cell c: order_[cellFirst_[c]] to before cellFirst_[c + 1]
    std::vector<int> order_;     // by cell, then by index
};

} // namespace ondrava
