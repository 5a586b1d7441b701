/*
 * Gives the fixed option lists their texts on construction and empties all lists on request. The
 * template lists start empty and are filled elsewhere; once cleared, the fixed lists are not
 * refilled here.
 */
#include "views/pages/page_option_lists.h"

PageOptionLists::PageOptionLists() {
    m_listElementTypes = {"直线", "左转圆", "右转圆", "左转缓", "右转缓"};
    m_listPlateTypes = {"绿化带", "机动车道 ", "非机动车道", "人行道",
                        "硬路肩", "土路肩",    "行车道",     "中分带"};
    m_listYesNo = {"是", "否"};
    m_listSlopeStepTypes = {"平台", "矩形边沟", "梯形边沟", "定高放坡", "自由放坡"};
    m_listWidthTransitions = {"线性过渡", "三次抛物线过渡", "四次抛物线过渡"};
    m_listSlopeTransitions = {"线性过渡", "三次抛物线过渡"};
    m_listConstructTypes = {"盖板涵",       "圆管涵",       "通道",         "天桥",        "八字墙",
                            "正向左幅锥坡", "正向右幅锥坡", "逆向左幅锥坡", "逆向右幅锥坡"};
    m_listConstructMakes = {"斜交斜做", "斜交正做"};
    m_listPierOffsetOrders = {"旋转->偏移", "偏移->旋转"};
    m_listPierPointTypes = {"桩柱点", "承台角点", "墩身", "基础"};
    m_listChangeForms = {"突变", "渐变"};
}

void PageOptionLists::ClearOptionLists() {
    // The loop goes through pointers because a braced list of the QStringLists themselves would
    // hold copies and leave the members full. A list added to the struct must be added here too.
    for (QStringList* list :
         {&m_listElementTypes, &m_listPlateTypes, &m_listYesNo, &m_listSlopeTemplates, &m_listCutTemplates,
          &m_listFillTemplates, &m_listSlopeStepTypes, &m_listWidthTransitions, &m_listSlopeTransitions,
          &m_listConstructTypes, &m_listConstructMakes, &m_listPierTemplates, &m_listPierOffsetOrders,
          &m_listPierPointTypes, &m_listChangeForms, &m_listTunnelTemplates, &m_listExcavationTemplates,
          &m_listPrimaryTemplates, &m_listLiningTemplates})
        list->clear();
}
