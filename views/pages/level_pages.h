#pragma once
// The levelling pages: the field book of the levelling network's current section (DK_LEVEL_BOOK); the
// height differences of the control network's (DK_NET_HEIGHT_RESULTS) or the levelling network's
// (DK_LEVEL_HEIGHT_RESULTS) height adjustment; the route and loop closures of the same two engines
// (DK_LEVEL_LOOP_CLOSURE, DK_LEVEL_CLOSURE), a row's item data its closure row; the forward/back
// section pairs (DK_LEVEL_PAIRS) and adjusted heights (DK_LEVEL_HEIGHTS) of levelling.

#include "views/pages/grid_page.h"

namespace ondrava {

class LevelPages : public GridPage {
public:
    using GridPage::GridPage;
    void Fill(int kind) override;

    void FillLevelBookPage();
    void FillHeightResultPage();
    void FillLoopClosurePage();
    void FillLevelPairPage();
    void FillLevelHeightPage();
};

} // namespace ondrava
