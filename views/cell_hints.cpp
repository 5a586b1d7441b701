// The explanations of the input pages' cells shown in the hint strip under the grid: one table by
// page and column for every input page, read by one lookup (a hint may cover several pages and a run
// of columns). The structure and side-slope step rows, whose hints follow the row's type, keep theirs
// in their families' files (pages/bridge_structure_pages.cpp, pages/slope_pages.cpp).
#include "views/ondrava_pc_view.h"

namespace {

// One hint of a page for the columns first to last, on rows from minRow down.
struct CellHint {
    // A DK_ page kind. With lastPage set it is the upper end of a numeric range, so lastPage has
    // to be the smaller value: with the two swapped, the range would match nothing and only this
    // page would get the hint.
    int page;
    // Both column ends are inclusive, and equal ends mean one column. The table starts at column
    // 1, so column 0 gets no hint on any of its pages.
    int firstCol;
    int lastCol;
    // Rows count from 1 below the heading. The DK_JD_LINE entries for columns 4 to 10 use 2, so
    // row 1 there shows hints only in columns 1 to 3. There is no upper limit.
    int minRow;
    // Points to a string literal, so nothing has to be freed. It stands before lastPage so that
    // entries for a single page can leave the last value out.
    const char* text;
    // Pages that share the hint: page down to lastPage (0: page alone).
    int lastPage = 0;

    // Tells whether this hint answers for the cell; CellHintText takes the first entry that says
    // yes.
    bool Covers(int dataKind, int row, int col) const {
        // The test for 0 keeps a single-page entry single: without it, lastPage 0 would count as a
        // lower bound and the hint would also match the kinds between 0 and its page.
        const bool onPage = dataKind == page || (lastPage != 0 && dataKind <= page && dataKind >= lastPage);
        // Example: for DK_JD_LINE row 1, column 5, the page and column fit the radius entry, but 1
        // >= 2 fails and the cell stays without a hint.
        return onPage && col >= firstCol && col <= lastCol && row >= minRow;
    }
};

// "and later" columns run to the end of the page.
constexpr int kLastColumn = 999;

// Order matters where entries overlap: the first match wins, so a narrower entry must stand before
// a wider one. Entries for DK_CONSTRUCTS or DK_SLOPE_TEMPLATE would have no effect, because the
// lookup leaves for those pages before it reads the table.
const CellHint kHints[] = {
    {DK_CONTROL_POINTS, 1, 1, 1, "1~12个字符"},
    {DK_CONTROL_POINTS, 2, 2, 1, "输入控制点的X坐标值"},
    {DK_CONTROL_POINTS, 3, 3, 1, "输入控制点的Y坐标值"},
    {DK_CONTROL_POINTS, 4, 4, 1, "输入控制点高程值"},
    {DK_CONTROL_POINTS, 5, 5, 1, "1~12个字符"},
    {DK_BREAK_CHAINS, 1, 1, 1, "输入断链的开始桩号，用实数表示。如K123+456.789输入为123456.789"},
    {DK_BREAK_CHAINS, 2, 2, 1, "输入断链的结束桩号，用实数表示。如K123+456.789输入为123456.789"},
    {DK_BREAK_CHAINS, 3, 3, 1, "自动计算出来的断链值"},
    {DK_JD_LINE, 1, 1, 1, "1~12个字符交点的名称"},
    {DK_JD_LINE, 2, 2, 1, "输入交点的X坐标值"},
    {DK_JD_LINE, 3, 3, 1, "输入交点的Y坐标值"},
    {DK_JD_LINE, 4, 4, 2,
     "输入该交点所控制曲线的第一缓和曲线长度，0为根据缓和曲线参数（开始半径为负）计算长度"},
    {DK_JD_LINE, 5, 5, 2, "输入该交点所控制曲线的圆曲线半径，-1为与上一交点构成虚交曲线"},
    {DK_JD_LINE, 6, 6, 2,
     "输入该交点所控制曲线的第二缓和曲线长度，0为根据缓和曲线参数（结束半径为负）计算长度"},
    {DK_JD_LINE, 7, 7, 2,
     "输入该交点所控制曲线的第一缓和曲线的开始半径，完全缓和曲线(无穷大)为0或不输入，负数表示为缓和曲线参数"},
    {DK_JD_LINE, 8, 8, 2,
     "输入该交点所控制曲线的第二缓和曲线的结束半径，完全缓和曲线(无穷大)为0或不输入，负数表示为缓和曲线参数"},
    {DK_JD_LINE, 9, 9, 2, "输入该交点所控制曲线的第一切线长，当转角接近180度时，使用这个参数可以减少误差"},
    {DK_JD_LINE, 10, 10, 2, "输入该交点所控制曲线的第二切线长，当转角接近180度时，使用这个参数可以减少误差"},
    {DK_ELEMENT_LINE, 1, 1, 1, "输入线元的长度"},
    {DK_ELEMENT_LINE, 2, 2, 1, "输入本线元的终点桩号"},
    {DK_ELEMENT_LINE, 3, 3, 1, "输入线元起点与上一段的偏移值， 左-右+， 相交为0"},
    {DK_ELEMENT_LINE, 4, 4, 1, "输入本段线元的起始方位角, 不输入由软件按上一个线元推算"},
    {DK_ELEMENT_LINE, 5, 5, 1, "输入线元的转向和类型"},
    {DK_ELEMENT_LINE, 6, 6, 1, "输入线元的开始半径，直线为0"},
    {DK_ELEMENT_LINE, 7, 7, 1, "输入线元的结束半径，直线为0"},
    {DK_ELEMENT_LINE, 8, 8, 1, "软件计算出的本线元终点的方位角"},
    {DK_PROFILE, 1, 1, 1, "输入竖曲线变坡点的桩号，实数输入，如在长链中前面加“+”"},
    {DK_PROFILE, 2, 2, 1, "输入竖曲线变坡点的高程"},
    {DK_PROFILE, 3, 3, 1, "输入竖曲线的曲线半径"},
    {DK_TRANSECT, 1, 1, 1, "输入道路的板块类型"},
    {DK_TRANSECT, 2, 2, 1, "输入道路的板块宽度"},
    {DK_TRANSECT, 3, 3, 1, "输入道路的板块横坡，从中间向两边计算"},
    {DK_TRANSECT, 4, 4, 1, "输入道路的板块结构层的厚度"},
    {DK_TRANSECT, 5, 5, 1, "输入本板块与前一板块的高差"},
    {DK_TRANSECT, 6, 6, 1,
     "本板块在路基施工时是否作为主板块进行横坡控制，多选时使用第一个主路基板块，没有选择时使用最后一个板块"},
    {DK_PLATE_WIDTH, 1, 1, 1, "加宽变化点的桩号，实数输入，如在长链中前面加“+”"},
    {DK_PLATE_WIDTH, 2, 2, 1, "加宽变化的方式"},
    {DK_PLATE_WIDTH, 3, kLastColumn, 1, "该板块在变化点的宽度"},
    {DK_PLATE_SLOPE, 1, 1, 1, "坡度变化点的桩号，实数输入，如在长链的重复桩号中前面加“+”"},
    {DK_PLATE_SLOPE, 2, 2, 1, "坡度变化的方式"},
    {DK_PLATE_SLOPE, 3, kLastColumn, 1, "该板块在变化点的坡度，从中间往两边计算"},
    {DK_TUNNEL_EXCAVATION, 1, 1, 1, "本段拱元终点相对于起点的水平距离，左 (-) 右 (+) ", DK_TUNNEL_LINING},
    {DK_TUNNEL_EXCAVATION, 2, 2, 1, "本段拱元终点相对于起点的高差，下 (-) 上 (+) ", DK_TUNNEL_LINING},
    {DK_TUNNEL_EXCAVATION, 3, 3, 1, "圆弧拱元的半径", DK_TUNNEL_LINING},
    {DK_TUNNEL_EXCAVATION, 4, 4, 1, "圆弧拱元的圆心角，不输或0为根据平距和高差进行计算", DK_TUNNEL_LINING},
    {DK_TUNNEL_POINTS, 1, 1, 1, "特征点的名称"},
    {DK_TUNNEL_POINTS, 2, 2, 1, "与高程设计线的高差"},
    {DK_TUNNEL_POINTS, 3, 3, 1, "与隧道中心线的水平偏移值，左 (-) 右 (+) "},
    {DK_TUNNEL_TEMPLATES_FIXED, 1, 1, 1, "输入隧道模板变化点的坡度"},
    {DK_TUNNEL_TEMPLATES_FIXED, 2, 2, 1, "请选择对应坡度的隧道模板 "},
    {DK_TUNNEL_TEMPLATES_FIXED, 3, 5, 1, "请选择对应坡度的隧道模板"},
    {DK_TUNNEL_TEMPLATES_FIXED, 6, 6, 1, "设计高到上台阶施工平台的高差"},
    {DK_TUNNEL_TEMPLATES_FIXED, 7, 8, 1, "设计高到下台阶施工平台的高差"},
    {DK_TUNNEL_TEMPLATES, 1, 1, 1, "输入隧道模板变化点的桩号"},
    {DK_TUNNEL_TEMPLATES, 2, 2, 1, "输入隧道模板的变化形式"},
    {DK_TUNNEL_TEMPLATES, 3, 5, 1, "请选择对应坡度的隧道模板"},
    {DK_TUNNEL_TEMPLATES, 6, 6, 1, "设计高到上台阶施工平台的高差"},
    {DK_TUNNEL_TEMPLATES, 7, 8, 1, "设计高到下台阶施工平台的高差"},
    {DK_TUNNEL_OFFSET, 1, 1, 1, "输入隧道中心线偏移变化点的桩号"},
    {DK_TUNNEL_OFFSET, 2, 2, 1, "输入隧道中心线偏移的变化形式"},
    {DK_TUNNEL_OFFSET, 3, 3, 1,
     "隧道中心线与道路平面设计线的水平偏移值(m), 隧道中心线在道路平面设计线左边为-， 右边为+"},
    {DK_SLOPE_PARAMS, 1, 1, 1, "输入边坡开始的桩号"},
    {DK_SLOPE_PARAMS, 2, 2, 1, "选择边坡的变化形式"},
    {DK_SLOPE_PARAMS, 3, kLastColumn, 1, "选择对应的边坡模板"},
    {DK_PIER_LAYOUT, 1, 1, 1, "输入桥梁所在墩台的编号或名称"},
    {DK_PIER_LAYOUT, 2, 2, 1, "墩台与路线交点处的桩号"},
    {DK_PIER_LAYOUT, 3, 3, 1, "墩台纵轴线与路线交点处切线的右偏角(度.分秒)"},
    {DK_PIER_LAYOUT, 4, 4, 1, "墩台中心与路线交点的横向偏移, 左-右+"},
    {DK_PIER_LAYOUT, 5, 5, 1, "选择墩台对应的模板"},
    {DK_PIER_LAYOUT, 6, 6, 1, "选择墩台偏移的的计算方式"},
    {DK_PIER_LAYOUT, 7, 7, 1, "墩台的高程(仅作标识，不参与计算)"},
    {DK_PIER_TEMPLATES, 1, 1, 1, "输入桥梁所在墩台的桩的编号或名称"},
    {DK_PIER_TEMPLATES, 2, 2, 1, "选择点的类型"},
    {DK_PIER_TEMPLATES, 3, 3, 1, "相对坐标中的与轴线的垂直距离或绝对坐标中的X坐标"},
    {DK_PIER_TEMPLATES, 4, 4, 1, "相对坐标中的与轴线原点的水平距离或绝对坐标中的Y坐标"},
    {DK_PIER_TEMPLATES, 5, 5, 1, "桩的直径"},
    {DK_NET_AZIMUTHS, 1, 1, 1, "方位角的起始点"},
    {DK_NET_AZIMUTHS, 2, 2, 1, "方位角的结束点"},
    {DK_NET_AZIMUTHS, 3, 3, 1, "方位角观测值"},
};

} // namespace

// An empty result means there is nothing to show. typeText matters only on the two pages whose
// hints depend on the row's type; the table lookup ignores it.
QString COndravaPcView::CellHintText(int dataKind, int row, int col, const QString& typeText) {
    // Heading rows and negative rows end here, before the two type-dependent functions, which are
    // not given the row and could not tell a heading themselves.
    if (row < 1) return {};
    if (dataKind == DK_CONSTRUCTS) return StructureHint(col, typeText);
    if (dataKind == DK_SLOPE_TEMPLATE) return StepHint(col, typeText);
    for (const CellHint& hint : kHints) {
        // The literals are decoded as UTF-8, so the source has to be compiled with UTF-8 string
        // bytes or the Chinese text would be garbled.
        if (hint.Covers(dataKind, row, col)) return QString::fromUtf8(hint.text);
    }
    // Reached for a column without an entry, such as column 6 of DK_PIER_TEMPLATES.
    return {};
}
