#pragma once
// The levelling network of the benchmarks: a side x side grid of points 500 m apart, levelled along
// every row and column (2 side (side - 1) height differences of weight 2, each off by up to 2 mm),
// the four corners known. The engine is filled and ready for Adjust.

#include "adjust/level_adjust.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace ondrava::bench {

inline CLevelAdjust LevellingGrid(int side) {
    auto name = [](int r, int c) {
        char text[24];
        std::snprintf(text, sizeof text, "R%dC%d", r, c);
        return std::string(text);
    };
    auto height = [](int r, int c) { return 100.0 + 0.7 * r - 0.4 * c + 2.0 * std::sin(r * 0.3 + c * 0.2); };
    CLevelAdjust engine;
    engine.ClearPoints();
    const int corners[4] = {0, side - 1, side * (side - 1), side * side - 1};
    for (int p : corners)
        engine.FindOrAddPoint(name(p / side, p % side));
    for (int p = 0; p < side * side; ++p)
        engine.FindOrAddPoint(name(p / side, p % side));
    engine.Size(2 * side * (side - 1));
    engine.SetKnownCount(4);
    engine.SetClosureCoefficient(20.0);
    for (int i = 0; i < 4; ++i)
        engine.SetHeight(i, height(corners[i] / side, corners[i] % side));
    auto index = [&](int r, int c) { return engine.FindPoint(name(r, c)); };
    int k = 0;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const double error = 0.002 * std::sin(++k * 0.77);
            if (c + 1 < side)
                engine.AddObservation(index(r, c), index(r, c + 1), height(r, c + 1) - height(r, c) + error,
                                      2.0);
            if (r + 1 < side)
                engine.AddObservation(index(r, c), index(r + 1, c), height(r + 1, c) - height(r, c) - error,
                                      2.0);
        }
    return engine;
}

} // namespace ondrava::bench
