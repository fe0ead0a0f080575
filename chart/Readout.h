#pragma once

#include "chart/ScaleMap.h"

#include <QPointF>
#include <QRect>
#include <QString>

#include <cstddef>
#include <optional>

class LineSeries;

// How far, in pixels along X, the pointer may stand from a drawn point's column for the readout to
// name that point.
inline constexpr double ReadoutReachPx = 4;

// The point the readout names for the pointer at `pointer`: the one nearest along X, if the pointer
// is on the plot `plot` and within `reachPx` of that point's column, which lies on the plot. When
// every X is its point's index the point is found in constant time, at any number of points;
// otherwise by binary search.
std::optional<std::size_t> readoutPoint(const LineSeries& series, const ScaleMap& bottomMap, const QRect& plot,
                                        QPointF pointer, double reachPx = ReadoutReachPx);

// The readout's text: «Точка N: label», N counted from 1. A very long label is cut short.
QString readoutText(const LineSeries& series, std::size_t index);
