#pragma once
// The drawing's display list: points, lines, polylines, circles, arcs and texts in world units, each
// with the same drawing attributes and a tag that ties it to the record it was drawn from. It knows
// nothing of roads; the generator fills it, the drawing view paints it, the exports write it.
//
// World axes: x to the right, y upward. Plan drawings use x = easting, y = northing; profiles and
// sections use x = chainage or offset, y = height. Colours are Windows RGB values (0x00BBGGRR), pen
// widths pixels, pen styles the GDI ones (0 solid, 1 dash, 2 dot, 3 dash-dot), layers indices into the
// drawing layer table.
//
// Each list owns its entities and keeps them in creation order. Factories take their arguments in the
// order every builder passes them, including the ones they ignore.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ondrava {

// Tag of the entities of item `item` of bridge `bridge`: 0x40000000 + bridge · 0x10000 + item, the
// bridge taken as 16 bits, in 32-bit arithmetic (a bridge index of -1 wraps, as stored tags do).
std::int32_t BridgeItemTag(int bridge, int item);

// Texts are cut to this many bytes, on a whole GBK character.
inline constexpr std::size_t kGraphTextMaxBytes = 255;

} // namespace ondrava

class CGraphData {
public:
    class CGraphBase {
    public:
        virtual ~CGraphBase() = default;
        // The entity's box in world units: 1, or 0 (outputs unchanged) when it is not finite.
        virtual int GetExtent(double* minX, double* minY, double* maxX, double* maxY) const = 0;

        std::int32_t colour = 0;
        std::int32_t penWidth = 1;
        std::int32_t penStyle = 0;
        std::int32_t layer = 0;
        std::int32_t tag = 1;
        std::int32_t hidden = 0; // non-zero: not painted, and hit tests miss it
    };

    class CGraphPoint final : public CGraphBase {
    public:
        // The size is taken as world units here, though the view paints it as pixels.
        int GetExtent(double* minX, double* minY, double* maxX, double* maxY) const override;
        double x = 0.0;
        double y = 0.0;
        std::int32_t size = 4; // disc radius in pixels
        std::int32_t extra = 0;
    };

    class CGraphLine final : public CGraphBase {
    public:
        int GetExtent(double* minX, double* minY, double* maxX, double* maxY) const override;
        double x1 = 0.0;
        double x2 = 0.0;
        double y1 = 0.0;
        double y2 = 0.0;
    };

    class CGraphPline final : public CGraphBase {
    public:
        int GetExtent(double* minX, double* minY, double* maxX, double* maxY) const override;
        int VertexCount() const { return static_cast<int>(vertices.size() / 3); }
        std::int32_t closed = 0; // non-zero: painted as a filled polygon
        // x, y and a third value per vertex; the third is carried for the exports and never drawn.
        std::vector<double> vertices;
    };

    class CGraphCircle : public CGraphBase {
    public:
        int GetExtent(double* minX, double* minY, double* maxX, double* maxY) const override;
        // Whether (x, y) is on the outline within tol (strictly), or inside a filled circle. 0 when
        // hidden.
        virtual int HitTest(double x, double y, double tol) const;
        double cx = 0.0;
        double cy = 0.0;
        double r = 0.0;
        std::int32_t filled = 0;
    };

    class CGraphArc final : public CGraphCircle {
    public:
        int GetExtent(double* minX, double* minY, double* maxX, double* maxY) const override;
        // The circle's test, and the point's direction within the sweep.
        int HitTest(double x, double y, double tol) const override;
        double start = 0.0; // radians, counter-clockwise from +x; end >= start
        double end = 0.0;
    };

    class CGraphText final : public CGraphBase {
    public:
        // The box of the text's rectangle, (bytes × character width) by height, turned by the angle
        // about its lower-left corner; the fixed-size flag is not looked at.
        int GetExtent(double* minX, double* minY, double* maxX, double* maxY) const override;
        double x = 0.0; // lower-left corner
        double y = 0.0;
        double angle = 0.0;         // degrees, counter-clockwise
        std::int32_t fixedSize = 0; // non-zero: height and width are pixels, the angle is ignored
        float height = 0.0f;
        float charWidth = 0.0f;
        std::string text; // GBK bytes, at most kGraphTextMaxBytes
    };

    template <typename Entity> using List = std::vector<std::unique_ptr<Entity>>;

    CGraphData() = default;
    virtual ~CGraphData() = default;
    CGraphData(const CGraphData&) = delete;
    CGraphData& operator=(const CGraphData&) = delete;
    CGraphData(CGraphData&&) noexcept = default;
    CGraphData& operator=(CGraphData&&) noexcept = default;

    // Deletes every entity, each list from its last entity to its first.
    virtual void Clear();

    // Factories: each makes the entity with hidden 0, appends it and returns it; null when nothing
    // was added (no memory, or the cases below).
    CGraphLine* AddLine(int colour, int penWidth, int penStyle, int layer, int tag, double x1, double y1,
                        double x2, double y2);
    // Pen style 0, closed 0; `vertices` holds three doubles a vertex and is copied. Null for
    // count <= 0 or no vertices.
    CGraphPline* AddPline(int colour, int penWidth, int ignoredStyle, int layer, int tag, int count,
                          const double* vertices, int ignored);
    // Pen width 1, pen style 0, not filled.
    CGraphCircle* AddCircle(int colour, int ignoredWidth, int ignoredStyle, int layer, int tag, int ignored,
                            double cx, double cy, double r);
    // Angles in radians, normalised: one below 0 gains 2π, one above 2π loses it (once), and then
    // end gains 2π when below the start. Null when the sweep is below 1e-5.
    CGraphArc* AddArc(int colour, int penWidth, int penStyle, int layer, int tag, int ignored, double cx,
                      double cy, double r, double startAngle, double endAngle);
    // Pen width 1, pen style 1. The text (GBK, null for none) is cut to kGraphTextMaxBytes on a
    // whole character.
    CGraphText* AddText(int colour, int layer, int tag, float height, float charWidth, const char* text,
                        int fixedSize, double x, double y, double angle);
    CGraphText* AddText(int colour, int layer, int tag, float height, float charWidth, std::string_view text,
                        int fixedSize, double x, double y, double angle);
    // Points have no factory: the builder that draws them fills one and appends a copy.
    CGraphPoint* AppendPoint(const CGraphPoint& point);

    // The union of the extents of every entity (hidden ones too) whose extent is finite; returns how
    // many took part. None: 0, and all four outputs 0.
    int GetExtent(double* minX, double* minY, double* maxX, double* maxY) const;

    // A union of boxes that starts empty (all 0): the first box joined replaces it.
    struct ExtentBox {
        int count = 0; // how many entities the joined boxes stand for
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        void Join(double x0, double y0, double x1, double y1, int entities = 1);
    };
    int EntityCount() const;

    // Every entity whose tag is greater than `above` gets tag + delta; returns how many changed.
    int ShiftDetailEntityTags(int above, int delta);
    // Deletes every entity whose tag equals `tag`; returns how many went.
    int RemoveDetailEntitiesByTag(int tag);

    List<CGraphPoint> points;
    List<CGraphLine> lines;
    List<CGraphPline> plines;
    List<CGraphCircle> circles;
    List<CGraphArc> arcs;
    List<CGraphText> texts;
};
