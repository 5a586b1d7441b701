#pragma once
// The option lists that the grid's combo cells offer. The cells point at the lists, so the view that
// holds them (COndravaPcView derives from this) empties its grid before they go. Some are fixed
// texts, the rest are refilled from the route by the families that offer them.

#include <QStringList>

struct PageOptionLists {
    QStringList m_listElementTypes;        // 1: DK_ELEMENT_LINE column 5
    QStringList m_listPlateTypes;          // 2: DK_TRANSECT column 1 (free text)
    QStringList m_listYesNo;               // 3: DK_TRANSECT column 6
    QStringList m_listSlopeTemplates;      // 4: all side-slope templates (refilled on DK_SLOPE_PARAMS)
    QStringList m_listCutTemplates;        // 5: type 1 templates, DK_SLOPE_PARAMS column 4
    QStringList m_listFillTemplates;       // 6: type 0 templates, DK_SLOPE_PARAMS column 3
    QStringList m_listSlopeStepTypes;      // 7: DK_SLOPE_TEMPLATE column 1
    QStringList m_listWidthTransitions;    // 8: DK_PLATE_WIDTH column 2
    QStringList m_listSlopeTransitions;    // 9: DK_PLATE_SLOPE column 2
    QStringList m_listConstructTypes;      // 10: DK_CONSTRUCTS column 2
    QStringList m_listConstructMakes;      // 11: DK_CONSTRUCTS column 3
    QStringList m_listPierTemplates;       // 12: DK_PIER_LAYOUT column 5 (filled by its filler)
    QStringList m_listPierOffsetOrders;    // 13: DK_PIER_LAYOUT column 6
    QStringList m_listPierPointTypes;      // 14: DK_PIER_TEMPLATES column 2
    QStringList m_listChangeForms;         // 15: tunnel template, tunnel offset, slope pages: column 2
    QStringList m_listTunnelTemplates;     // 16: every tunnel contour template (refilled on template pages)
    QStringList m_listExcavationTemplates; // 17: type 0
    QStringList m_listPrimaryTemplates;    // 18: type 1
    QStringList m_listLiningTemplates;     // 19: any other type

    // The fixed lists filled.
    PageOptionLists();
    // Every list emptied (the view does it once its grid's cells are gone).
    void ClearOptionLists();
};
