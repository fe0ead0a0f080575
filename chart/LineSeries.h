#pragma once

#include "chart/Axis.h"
#include "chart/ChartError.h"
#include "chart/ScaleMap.h"
#include "memory/HugePageArray.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class QWidget;

// The points of the chart's one line: X, Y and a label each, in the order added. Points are only
// ever appended, never changed; clear() removes them all at once. X must not decrease, which lets the chart find the
// visible points by binary search. Labels share one UTF-16 buffer, because a series can hold
// millions of points; a label keeps at most its first MaxLabelLength characters.
class LineSeries {
public:
    // Far more than any axis or legend can show; a label's length is kept in 21 bits.
    static constexpr std::size_t MaxLabelLength = std::size_t(1) << 20;

    explicit LineSeries(QWidget* owner = nullptr)
        : m_owner(owner)
    {
    }
    LineSeries(const LineSeries&) = delete;
    LineSeries& operator=(const LineSeries&) = delete;

    // Appends a point and marks the owning widget for repainting; nothing is laid out or scanned.
    // Throws ChartError, keeping the series as it was, when X or Y is not finite or X is below the
    // last X.
    void append(double x, double y, QStringView label);

    // Removes every point, handing their memory back, and marks the owner for repainting. Nothing
    // is allocated, so nothing can fail.
    void clear();

    // The owner calls this when it paints: the next append asks for a repaint again.
    void markPainted() { m_repaintRequested = false; }

    std::size_t count() const { return m_x.size(); }
    bool empty() const { return m_x.empty(); }
    // Whether every point's X is its index (0, 1, 2, ...), as the window adds them: then the point
    // at an X is found without a search.
    bool xIsIndex() const { return m_xIsIndex; }
    double x(std::size_t index) const { return m_x[index]; }
    double y(std::size_t index) const { return m_y[index]; }
    QString label(std::size_t index) const;
    QStringView labelView(std::size_t index) const;

    // The smallest and largest X and Y present; {0, 0} while empty. Kept as points arrive.
    AxisRange xRange() const { return m_xRange; }
    AxisRange yRange() const { return m_yRange; }
    // The smallest and largest Y of the points first..last-1 (first < last <= count()), in time
    // logarithmic in the span, so a pixel column of a million points costs no more than one of ten.
    std::pair<double, double> yMinMax(std::size_t first, std::size_t last) const;
    // The first point index in [first, last) whose X maps at or beyond `pixel` on `bottomMap`.
    std::size_t firstPointAtOrBeyond(const ScaleMap& bottomMap, std::size_t first, std::size_t last,
                                     long double pixel) const;

private:
    void makeRoomInSummaries(std::size_t index);
    void addToSummaries(std::size_t index);

    QWidget* m_owner = nullptr;
    bool m_repaintRequested = false;
    // Huge pages for millions of points, moved by the kernel rather than copied as they grow.
    HugePageArray<double> m_x;
    HugePageArray<double> m_y;
    HugePageArray<char16_t> m_labelText;
    HugePageArray<std::uint64_t> m_labelSpan;  // Start << LengthBits | length.
    AxisRange m_xRange;
    AxisRange m_yRange;
    bool m_xIsIndex = true;
    // Level k holds the min and max of each complete block of 16^(k+1) points.
    std::vector<std::vector<std::pair<double, double>>> m_blocks;
};
