#pragma once
// The closure tables of the control network: traverses (DK_TRAVERSE_CLOSURE), triangles
// (DK_TRIANGLE_CLOSURE) and azimuth chains (DK_AZIMUTH_CLOSURE); a row's item data is its closure.

#include "views/pages/grid_page.h"

namespace ondrava {

class NetworkClosurePages : public GridPage {
public:
    using GridPage::GridPage;
    void Fill(int kind) override;

    void FillTraverseClosurePage();
    void FillTriangleClosurePage();
    void FillAzimuthClosurePage();
};

} // namespace ondrava
