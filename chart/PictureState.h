#pragma once

#include "chart/ChartPicture.h"

#include <QSize>

#include <cstddef>
#include <cstdint>

// Everything the chart's picture without the pointer's marks is made of: the picture as drawChart()
// takes it, its size in logical pixels and the device pixels a logical one takes, and which points
// it shows. Points are appended, cut or cleared, and a cut or a clear counts in the series' clears,
// so their number and the clears stand for them. The same value draws the picture and keys the one
// kept for the screen: equal states give the same layout and the same pixels, and a field added to
// the picture is compared from the moment it exists.
struct PictureState {
    ChartPicture picture;
    QSize size;
    qreal ratio = 1;
    std::size_t points = 0;
    std::uint64_t clears = 0;
    friend bool operator==(const PictureState&, const PictureState&) = default;
};

// Whether `now` is the picture of `shown` with points appended: the same state but for more points
// and, on an axis that scales automatically, the range they take.
inline bool onlyPointsAdded(const PictureState& shown, const PictureState& now, bool bottomAutomatic, bool leftAutomatic)
{
    PictureState same = now;
    same.points = shown.points;
    if (bottomAutomatic)
        same.picture.bottomRange = shown.picture.bottomRange;
    if (leftAutomatic)
        same.picture.leftRange = shown.picture.leftRange;
    return now.points > shown.points && same == shown;
}
