#pragma once
// Paints a display list onto the drawing view's off-screen picture.
//
// Each kind is painted from its last entity to its first, in the order points, lines, circles, arcs,
// texts, polylines. An entity is painted only when it is not hidden and its extent is finite and meets
// the picture's world window. What would come out smaller than a pixel or two is left out: points
// unless s <= 0.1 and size / s >= 2, lines whose ends are at most one pixel apart, circles of radius
// 1 pixel or less, arcs shorter than a pixel, texts below 6 pixels.

#include "drawing/graph_data.h"
#include "drawing/view_transform.h"

class QPainter;

class CGraphPainter {
public:
    CGraphPainter(QPainter& painter, const ondrava::ViewTransform& transform);

    void Paint(const CGraphData& list);

private:
    void PaintPoint(const CGraphData::CGraphPoint& point);
    void PaintLine(const CGraphData::CGraphLine& line);
    void PaintCircle(const CGraphData::CGraphCircle& circle);
    void PaintArc(const CGraphData::CGraphArc& arc);
    void PaintText(const CGraphData::CGraphText& text);
    void PaintPline(const CGraphData::CGraphPline& pline);

    // Steps the circle between two angles, a line to each new pixel, only where it can show.
    void StepArc(double cx, double cy, double r, double start, double end);
    void PaintHugeDisc(double cx, double cy, double r);
    void Segment(double x0, double y0, double x1, double y1);
    bool Visible(const CGraphData::CGraphBase& entity) const;
    // The most steps an arc or disc outline takes inside the picture.
    double MaxSteps() const;

    QPainter& painter_;
    const ondrava::ViewTransform& t_;
    ondrava::WorldWindow window_;
};
