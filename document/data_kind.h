#pragma once
// The page codes: which page of the data grid the document shows, chosen in a left-hand tree and kept
// in COndravaPcDoc::m_nDataKind. A page item of a tree carries its code; an object item (a template,
// bridge, tunnel, station or section) carries its non-negative index and selects the page of its
// parent; a folder without a page carries 0. The drawing a page shows is chosen beside
// COndravaPcDoc::RequestGraphRedraw.
//
// The order of the codes carries meaning, which the range tests below name: input pages lie above
// result pages, route pages above the survey pages, and the result tables, which have no drawing,
// lowest of all.

enum DataKind : int {
    // ---- Road design, input tree ----
    DK_INPUT_ROOT = -100,             // "数据输入" (root): an empty page
    DK_CONTROL_POINTS = -101,         // "控制点"
    DK_BREAK_CHAINS = -102,           // "断链数据"
    DK_JD_LINE = -103,                // "平面设计线" (route uses the JD method)
    DK_ELEMENT_LINE = -104,           // "平面设计线" (route uses the element method)
    DK_PROFILE = -105,                // "纵断面设计线"
    DK_TRANSECT = -106,               // "标准横断面"
    DK_PLATE_WIDTH = -108,            // "板块宽度变化"
    DK_PLATE_SLOPE = -109,            // "板块横坡变化"
    DK_TUNNEL_GROUP = -110,           // "隧道" (group): an empty page
    DK_TUNNEL_EXCAVATION = -111,      // "开挖线": the templates of that layer
    DK_TUNNEL_PRIMARY = -112,         // "初支"
    DK_TUNNEL_LINING = -113,          // "二衬"
    DK_TUNNEL_TEMPLATE_FOLDER = -114, // one of the three tunnel-template folders itself: an empty page
    DK_TUNNEL_POINTS = -115,          // "特征点"
    DK_TUNNEL_TEMPLATES_FIXED = -116, // tunnel template page without the change-form column
    DK_TUNNEL_TEMPLATES = -117,       // "模板设置"
    DK_TUNNEL_OFFSET = -118,          // "中心线偏移"
    DK_SLOPE_PARAMS = -120,           // "边坡参数"
    DK_SLOPE_TEMPLATE = -122,         // a template under "边坡模板" / "填方" or "挖方"
    DK_SLOPE_FILL = -123,             // "填方": the folder of the fill templates (a tree group only)
    DK_SLOPE_CUT = -124,              // "挖方": the folder of the cut templates (a tree group only)
    DK_BRIDGE_GROUP = -130,           // "桥梁" (group): an empty page
    DK_PIER_LAYOUT = -131,            // "墩布置"
    DK_PIER_TEMPLATES = -132,         // "墩台模板"
    DK_CONSTRUCTS = -133,             // "构筑物"
    DK_FORWARD = -201,                // "道路正算"
    DK_INVERSE = -202,                // "道路反算"
    DK_SECTION_QUERY = -203,          // "断面查询"

    // ---- Levelling and control network, input trees ----
    DK_LEVEL_KNOWN_POINTS = -1021, // "已知点" of the levelling view
    DK_NET_KNOWN_POINTS = -1030,   // "已知点" of the control network view
    DK_NET_STATIONS = -1031,       // "观测数据": station observations
    DK_NET_AZIMUTHS = -1032,       // azimuth observations

    // ---- Field records: the measured sections (input pages) ----
    DK_TUNNEL_MEASURED = -1054,  // tunnel measured sections
    DK_SECTION_MEASURED = -1055, // measured cross-section points
    DK_RECORDS = -2000,          // "数据记录" (root of the field-record tree): an empty page

    // ---- Road design, result tree ----
    DK_RESULTS = -5000,         // "计算成果" (root): an empty page
    DK_SUBGRADE = -5001,        // "路基设计图"
    DK_TUNNEL_SECTIONS = -5002, // "隧道断面图"
    DK_CROSS_SECTIONS = -5003,  // "实测横断面图"

    // ---- Control network, result tree ----
    DK_TRAVERSE_CLOSURE = -5041,   // "导线段闭合差"
    DK_TRIANGLE_CLOSURE = -5042,   // "三角形闭合差"
    DK_AZIMUTH_CLOSURE = -5043,    // "方位角闭合差"
    DK_LEVEL_LOOP_CLOSURE = -5044, // "高程路线闭合差"
    DK_NET_RESULTS = -5045,        // "计算成果" (root of the control network's results): an empty page
    DK_NET_REPORT = -5046,         // "平差报告": choosing it writes the adjustment report and opens it

    // ---- Result tables (no drawing) ----
    DK_CURVE_TABLE = -10001,           // "直曲表"
    DK_ELEMENT_TABLE = -10002,         // "线元一览表"
    DK_STATION_TABLE = -10003,         // "逐桩坐标表"
    DK_GRADE_TABLE = -10004,           // "纵坡及竖曲线表"
    DK_BRIDGE_TABLE = -10005,          // "桥位坐标表"
    DK_CONSTRUCT_TABLE = -10006,       // "构筑物坐标表"
    DK_TUNNEL_TABLE = -10007,          // "隧道中心点坐标表"
    DK_LEVEL_BOOK = -10020,            // levelling field book of one section
    DK_NET_POINT_RESULTS = -10033,     // "控制点成果表"
    DK_NET_DIRECTION_RESULTS = -10034, // "方向平差成果表"
    DK_NET_AZIMUTH_RESULTS = -10035,   // "方位角平差成果表"
    DK_NET_DISTANCE_RESULTS = -10036,  // "边长平差成果表"
    DK_NET_HEIGHT_RESULTS = -10037,    // "高差平差成果表"
    DK_NET_POINT_ERRORS = -10038,      // "点位误差"
    DK_NET_DISTANCE_PAIRS = -10039,    // "往返测边长成果"
    DK_NET_TRIG_HEIGHTS = -10040,      // "往返测高差成果" of the control network
    DK_LEVEL_CLOSURE = -10050,         // "高程路线闭合差" of levelling
    DK_LEVEL_PAIRS = -10051,           // "往返测高差成果" of levelling
    DK_LEVEL_HEIGHT_RESULTS = -10052,  // "高差平差成果表" of levelling (as DK_NET_HEIGHT_RESULTS)
    DK_LEVEL_HEIGHTS = -10053,         // "控制点成果表" of levelling: adjusted heights

    // ---- Field records: the record files ----
    DK_REC_STATIONS = -12001, // "逐桩坐标表" (record file "*.crd")
    DK_REC_INVERSE = -12002,  // "坐标反算表" ("*.ptd")
    DK_REC_SLOPES = -12003,   // "边坡反算表" ("*.pts")
    DK_REC_TUNNEL = -12004,   // "隧道超欠反算表" ("*.ptt")
    DK_REC_POINTS = -12005,   // "坐标记录表" ("*.pt")
};

// ---- Ranges of pages ----

// Borders between families of pages; no page has these codes. The route pages (the road-design tree
// and the computation pages) lie above kSurveyBorder, the survey pages (levelling, control network,
// field records) and the result pages below it. The result tables lie below kTableBorder.
inline constexpr int kSurveyBorder = -1000;
inline constexpr int kTableBorder = -10000;

// Input pages, the result root among them: a fixed column, cells editable while the document is, the
// hint strip. The pages strictly above DK_RESULTS also take the first-cell focus, paint the hint and
// offer the context menu.
constexpr bool IsInputPage(int kind) {
    return kind >= DK_RESULTS;
}

// Edits on route pages mark the project modified; survey pages have their own row writers.
constexpr bool IsRoutePage(int kind) {
    return kind > kSurveyBorder;
}

// The result tables: read-only lists, no drawing pane under the grid, no row selection.
constexpr bool IsResultTable(int kind) {
    return kind < kTableBorder;
}
constexpr bool ShowsDrawingPane(int kind) {
    return kind > kTableBorder;
}
