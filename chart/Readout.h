#pragma once

#include "chart/ScaleMap.h"

#include <QLocale>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <optional>

class LineSeries;

// The point the readout names for the pointer at `pointer`: anywhere on the plot `plot`, the point
// nearest the pointer along X among those whose column lies on the plot, whatever the height. When
// every X is its point's index the point is found in constant time, at any number of points;
// otherwise by binary search.
std::optional<std::size_t> readoutPoint(const LineSeries& series, const ScaleMap& bottomMap, const QRect& plot,
                                        QPointF pointer);

// Where the readout's marks go for a point drawn at `point`: a guide down the plot through its
// column, the ring on it, and a text box of `textSize` beside it, right of the point where it fits
// and else left of it, as high as the point, and wholly inside the plot however the point lies.
struct ReadoutMarks {
    double guideX = 0;
    QPointF ring;
    QRectF textBox;
};
inline constexpr double ReadoutRingRadiusPx = 4.5;
inline constexpr double ReadoutTextGapPx = 8;
ReadoutMarks placeReadout(QPointF point, QSizeF textSize, const QRect& plot);
