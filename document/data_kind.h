#pragma once
// The page codes: which page of the data grid the document shows, chosen in a left-hand tree and kept
// in COndravaPcDoc::m_nDataKind. Codes -5000 and above are input pages (editable while the project
// is), lower codes result pages; codes -9999 and above show the drawing pane under the grid.
// COndravaPcDoc::RequestGraphRedraw maps a code to the drawing it shows (drawing/draw_mode.h).

enum DataKind : int {
    DK_INPUT_ROOT = -100, // "数据输入" (root)
    DK_CONTROL_POINTS = -101, // "控制点"
    DK_BREAK_CHAINS = -102, // "断链数据"
    DK_JD_LINE = -103, // "平面设计线" (route uses the JD method)
    DK_ELEMENT_LINE = -104, // "平面设计线" (route uses the element method)
    DK_PROFILE = -105, // "纵断面设计线"
    DK_TRANSECT = -106, // "标准横断面"
    DK_PLATE_WIDTH = -108, // "板块宽度变化"
    DK_PLATE_SLOPE = -109, // "板块横坡变化"
    DK_TUNNEL_GROUP = -110, // "隧道" (group)
    DK_TUNNEL_EXCAVATION = -111, // "开挖线"
    DK_TUNNEL_PRIMARY = -112, // "初支"
    DK_TUNNEL_LINING = -113, // "二衬"
    DK_TUNNEL_POINTS = -115, // "特征点"
    DK_TUNNEL_TEMPLATES_FIXED = -116, // tunnel template page without the change-form column
    DK_TUNNEL_TEMPLATES = -117, // "模板设置"
    DK_TUNNEL_OFFSET = -118, // "中心线偏移"
    DK_SLOPE_PARAMS = -120, // "边坡参数"
    DK_SLOPE_TEMPLATE = -122, // a template under "边坡模板" / "填方" or "挖方"
    DK_BRIDGE_GROUP = -130, // "桥梁" (group)
    DK_PIER_LAYOUT = -131, // "墩布置"
    DK_PIER_TEMPLATES = -132, // "墩台模板"
    DK_CONSTRUCTS = -133, // "构筑物"
    DK_FORWARD = -201, // "道路正算"
    DK_INVERSE = -202, // "道路反算"
    DK_SECTION_QUERY = -203, // "断面查询"
    DK_LEVEL_KNOWN_POINTS = -1021, // levelling known points
    DK_NET_KNOWN_POINTS = -1030, // control known points
    DK_NET_STATIONS = -1031, // station observations
    DK_NET_AZIMUTHS = -1032, // azimuth observations
    DK_TUNNEL_MEASURED = -1054, // tunnel measured sections
    DK_SECTION_MEASURED = -1055, // measured cross-section points
    DK_RESULTS = -5000, // "计算成果" (root)
    DK_SUBGRADE = -5001, // "路基设计图"
    DK_TUNNEL_SECTIONS = -5002, // "隧道断面图"
    DK_CROSS_SECTIONS = -5003, // "实测横断面图"
    DK_TRAVERSE_CLOSURE = -5041, // "导线段闭合差"
    DK_TRIANGLE_CLOSURE = -5042, // "三角形闭合差"
    DK_AZIMUTH_CLOSURE = -5043, // "方位角闭合差"
    DK_LEVEL_LOOP_CLOSURE = -5044, // "高程路线闭合差"
    DK_CURVE_TABLE = -10001, // "直曲表"
    DK_ELEMENT_TABLE = -10002, // "线元一览表"
    DK_STATION_TABLE = -10003, // "逐桩坐标表"
    DK_GRADE_TABLE = -10004, // "纵坡及竖曲线表"
    DK_BRIDGE_TABLE = -10005, // "桥位坐标表"
    DK_CONSTRUCT_TABLE = -10006, // "构筑物坐标表"
    DK_TUNNEL_TABLE = -10007, // "隧道中心点坐标表"
    DK_LEVEL_BOOK = -10020, // levelling field book of one section
    DK_NET_POINT_RESULTS = -10033, // "控制点成果表"
    DK_NET_DIRECTION_RESULTS = -10034, // "方向平差成果表"
    DK_NET_AZIMUTH_RESULTS = -10035, // "方位角平差成果表"
    DK_NET_DISTANCE_RESULTS = -10036, // "边长平差成果表"
    DK_NET_HEIGHT_RESULTS = -10037, // "高差平差成果表"
    DK_NET_POINT_ERRORS = -10038, // "点位误差"
    DK_NET_DISTANCE_PAIRS = -10039, // "往返测边长成果"
    DK_NET_TRIG_HEIGHTS = -10040, // trigonometric height differences
    DK_LEVEL_CLOSURE = -10050, // levelling loop closure
    DK_LEVEL_PAIRS = -10051, // "往返测高差成果"
    DK_LEVEL_HEIGHT_RESULTS = -10052, // height-difference adjustment results (same filler as -10037)
    DK_LEVEL_HEIGHTS = -10053, // adjusted heights
    DK_REC_STATIONS = -12001, // "逐桩坐标表" (record file "*.crd")
    DK_REC_INVERSE = -12002, // "坐标反算表" ("*.ptd")
    DK_REC_SLOPES = -12003, // "边坡反算表" ("*.pts")
    DK_REC_TUNNEL = -12004, // "隧道超欠反算表" ("*.ptt")
    DK_REC_POINTS = -12005, // "坐标记录表" ("*.pt")
};

