#pragma once

#include "chart/ScaleMap.h"

#include <QLineF>
#include <QPolygonF>
#include <QRectF>

#include <vector>

class LineSeries;

// What draws the series within `clip` (device-independent pixels): line segments, and where more
// points fall on the plot than it has pixel columns, one filled column per pixel from the smallest to
// the largest value there, joined to its neighbours through its first and last point, where that
// join lights a pixel the columns leave empty (on a dense noisy line, few do). That gives
// the same pixels as the full line at a cost that grows with the width, not with the number of
// points; only the visible X range is walked, found by binary search. `columnWidthPx` is one device
// pixel (0.5 at a device pixel ratio of 2). Segments are clipped to `clip` grown by a pixel, so huge
// coordinates never reach the painter; columns are clipped to `clip` itself. A single point draws
// nothing.
struct LinePath {
    std::vector<QLineF> segments;
    std::vector<QRectF> fills;  // Rectangles to fill in the line colour.
};
LinePath buildLinePath(const LineSeries& series, const ScaleMap& bottomMap, const ScaleMap& leftMap,
                       const QRectF& clip, double columnWidthPx);

// The points a vector device (SVG, PDF) draws of the series within `clip`, as indices in the series'
// order: where several points fall in one pixel column, only the column's first, lowest, highest and
// last point, so the line looks the same and a picture's size grows with its width, not with the
// number of points. Columns are whole pixels of the page counted from `clip`'s left; only the
// visible X range is walked, with one point either side so the line runs out through the edges.
// Fewer than two points draw nothing.
std::vector<std::size_t> thinnedPoints(const LineSeries& series, const ScaleMap& bottomMap, const QRectF& clip);

// The line of thinnedPoints() in pixels, cut into the runs that lie within `clip` grown by a pixel:
// one polyline each, so no huge coordinate reaches the device.
std::vector<QPolygonF> buildThinnedLine(const LineSeries& series, const ScaleMap& bottomMap, const ScaleMap& leftMap,
                                        const QRectF& clip);

// One pixel column's stroke, in device pixels: rows topRow..bottomRow-1 of column `column`.
struct ColumnStroke {
    long long column;
    long long topRow;
    long long bottomRow;
};
// The rectangles that fill exactly the pixels of `strokes` (ascending columns): one per column, or
// where the strokes are long and alike, one per horizontal run of pixels, which a painter fills
// far faster. `left` is where column 0 starts; a device pixel is `columnWidthPx` wide and high.
std::vector<QRectF> fillsForStrokes(const std::vector<ColumnStroke>& strokes, double left, double columnWidthPx);
