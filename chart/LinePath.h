#pragma once

#include "chart/ScaleMap.h"

#include <QLineF>
#include <QRectF>

#include <vector>

class LineSeries;

// What draws the series within `clip` (device-independent pixels): line segments, and where more
// points fall on the plot than it has pixel columns, one filled column per pixel from the smallest to
// the largest value there, joined to its neighbours through its first and last point. That gives
// the same pixels as the full line at a cost that grows with the width, not with the number of
// points; only the visible X range is walked, found by binary search. `columnWidthPx` is one device
// pixel (0.5 at a device pixel ratio of 2). Segments are clipped to `clip` grown by a pixel, so huge
// coordinates never reach the painter; columns are clipped to `clip` itself. A single point draws
// nothing.
struct LinePath {
    std::vector<QLineF> segments;
    std::vector<QRectF> columns;
};
LinePath buildLinePath(const LineSeries& series, const ScaleMap& bottomMap, const ScaleMap& leftMap,
                       const QRectF& clip, double columnWidthPx);
