#pragma once

#include "chart/Axis.h"

// Value <-> pixel for one axis: `min` maps to `pixelAtMin` and `max` to `pixelAtMax`, so the left
// axis flips y simply by having its minimum at the bottom pixel. A zero range maps every value to
// the middle line. Arithmetic is in extended precision, so ranges near the double limits neither
// overflow nor lose the pixel.
class ScaleMap {
public:
    ScaleMap() = default;
    ScaleMap(AxisRange range, double pixelAtMin, double pixelAtMax)
        : m_min(range.min)
        , m_max(range.max)
        , m_pixelAtMin(pixelAtMin)
        , m_pixelAtMax(pixelAtMax)
    {
    }

    bool isZeroRange() const { return !(m_max != m_min); }
    long double toPixel(double value) const
    {
        if (isZeroRange())
            return (m_pixelAtMin + m_pixelAtMax) / 2;
        return m_pixelAtMin + (value - m_min) * (m_pixelAtMax - m_pixelAtMin) / (m_max - m_min);
    }
    long double toValue(long double pixel) const
    {
        if (isZeroRange() || m_pixelAtMax == m_pixelAtMin)
            return m_min;
        return m_min + (pixel - m_pixelAtMin) * (m_max - m_min) / (m_pixelAtMax - m_pixelAtMin);
    }
    // Value per pixel, signed so that moving towards pixelAtMax adds.
    long double valuePerPixel() const
    {
        if (isZeroRange() || m_pixelAtMax == m_pixelAtMin)
            return 0;
        return (m_max - m_min) / (m_pixelAtMax - m_pixelAtMin);
    }
    AxisRange range() const { return {double(m_min), double(m_max)}; }

private:
    long double m_min = 0;
    long double m_max = 0;
    long double m_pixelAtMin = 0;
    long double m_pixelAtMax = 0;
};

// `pixel` kept within [from, to], whatever it is: beyond the double range, or not a number at all
// where the range it was mapped from has no width left. The pointer's marks are drawn there.
inline double pixelWithin(long double pixel, double from, double to)
{
    return pixel >= from ? (pixel <= to ? double(pixel) : to) : from;
}
