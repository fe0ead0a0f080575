#pragma once

#include "chart/ScaleMap.h"

#include <QLineF>
#include <QRectF>

#include <vector>

class LineSeries;

// The segments that draw the series within `clip` (device-independent pixels). Only the visible X
// range is walked, found by binary search. Where more points fall on the plot than it has pixel
// columns, each column becomes one vertical stroke from its smallest to its largest value, joined
// to its neighbours through its first and last point: the same pixels as the full line, at a cost
// that grows with the width, not with the number of points. `columnWidthPx` is one device pixel
// (0.5 at a device pixel ratio of 2). Segments are clipped to `clip` grown by a pixel, so huge
// coordinates never reach the painter. A single point draws nothing.
std::vector<QLineF> buildLinePath(const LineSeries& series, const ScaleMap& bottomMap, const ScaleMap& leftMap,
                                  const QRectF& clip, double columnWidthPx);
