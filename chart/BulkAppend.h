#pragma once

#include "chart/ChartError.h"
#include "chart/SeriesLabels.h"
#include "logic/DayOfLine.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

// Where a bulk append reads its labels from, item by item (an item is one Y of the append):
// - bytes(item): the label as 8-bit text in which a byte below 128 is that ASCII character;
// - text(item, scratch): the label as UTF-16 text, asked for only when bytes(item) holds a byte of
//   128 or above, and never longer in code units than bytes(item) is in bytes; `scratch` is the
//   calling thread's own string, kept across items, for the source to convert into;
// - textBytes(from, to): at least the bytes of bytes(item) for the items [from, to) together.
// A source is called from two threads at once, each with its own items and scratch.
template<typename Labels>
concept BulkLabels = requires(const Labels& labels, std::size_t item, QString& scratch) {
    { labels.bytes(item) } -> std::convertible_to<std::string_view>;
    { labels.text(item, scratch) } -> std::convertible_to<QStringView>;
    { labels.textBytes(item, item) } -> std::convertible_to<std::size_t>;
};

// How a bulk append's points are shared out: the series' points [first, split) are written by the
// first part from the items [0, splitItem), the points [split, end) by the second from the items
// [splitItem, items). One part has split == end and splitItem == items.
struct BulkPlan {
    std::size_t first = 0;
    std::size_t end = 0;
    std::size_t split = 0;
    std::size_t items = 0;
    std::size_t splitItem = 0;
    // The label bytes made room for: the first part's, and both parts' together.
    std::size_t firstPartBytes = 0;
    std::size_t labelBytes = 0;

    std::size_t points() const { return end - first; }
    std::size_t partCount() const { return split == end ? 1 : 2; }
};

// Plans the bulk append of the finite items of `ys` after the series' first `first` points: from
// `twoThreadPoints` points on, two parts that meet where a label block ends near the middle. Asks
// `textBytes(from, to)` for the parts' label bytes, and nothing when no item has a point.
BulkPlan PlanBulkAppend(std::span<const double> ys, std::size_t first, std::size_t twoThreadPoints,
                        const std::function<std::size_t(std::size_t, std::size_t)>& textBytes);

// The series' arrays that the parts write into, already sized for every point of the plan; the
// labels of the new points start at `labelBase` in `labels`.
struct BulkTarget {
    char* labels = nullptr;
    std::uint32_t* labelEnds = nullptr;
    std::size_t* blockStarts = nullptr;
    double* ys = nullptr;
    DayNumber* days = nullptr;  // Null while no point has a day.
    std::size_t labelBase = 0;
};

// What the parts wrote: where their labels end, and the smallest and largest Y among them.
struct BulkWritten {
    std::size_t labelEnd = 0;
    double yMin = INFINITY;
    double yMax = -INFINITY;
};

// The points of a bulk append that one thread writes, straight into the series' arrays, which
// are sized for every part before any is written. On a cache line of its own: parts written
// side by side on two cores would otherwise take the line from each other on every point.
class alignas(64) BulkPart {
public:
    BulkPart() = default;
    // Part `part` (0 or 1) of `plan`.
    BulkPart(const BulkPlan& plan, const BulkTarget& target, std::size_t part);

    // Writes the points of the part's items, in order.
    template<typename Labels>
    void write(std::span<const double> ys, std::span<const DayNumber> days, const Labels& labels, QString& scratch)
    {
        for (std::size_t item = m_firstItem; item < m_endItem; ++item) {
            const double y = ys[item];
            if (!std::isfinite(y))
                continue;
            if (m_days != nullptr && m_next < m_end)
                m_days[m_next] = days.empty() ? NoDay : days[item];
            const std::string_view bytes = labels.bytes(item);
            const std::size_t length = std::min(bytes.size(), SeriesLabels::MaxLabelLength);
            if (SeriesLabels::CopyAscii(startPoint(length), bytes.data(), length))
                endPoint(y, length, false);
            else
                writeText(y, labels.text(item, scratch));
        }
    }

private:
    friend BulkWritten WriteBulkParts(const BulkPlan&, const BulkTarget&,
                                      const std::function<void(BulkPart&, QString&)>&);
    // Starts a label block where the point starts one, and returns where its label of
    // `labelBytes` goes. Throws ChartError, writing nothing, beyond the part's points or bytes.
    char* startPoint(std::size_t labelBytes)
    {
        if (m_next == m_end || labelBytes > m_labelEndOffset - m_labelOffset)
            throw ChartError("A label of the chart's points is longer than its source said");
        if (m_next % SeriesLabels::LabelBlockSize == 0) {
            m_blockStarts[m_next / SeriesLabels::LabelBlockSize] = m_labelOffset;
            m_blockStart = m_labelOffset;
        }
        return m_labels + m_labelOffset;
    }
    void endPoint(double y, std::size_t labelBytes, bool wide)
    {
        m_labelOffset += labelBytes;
        m_labelEnds[m_next] = static_cast<std::uint32_t>(m_labelOffset - m_blockStart) | (wide ? SeriesLabels::WideLabelBit : 0);
        m_ys[m_next] = y;
        m_yMin = std::min(m_yMin, y);
        m_yMax = std::max(m_yMax, y);
        ++m_next;
    }
    void writeText(double y, QStringView text);

    char* m_labels = nullptr;
    std::uint32_t* m_labelEnds = nullptr;
    std::size_t* m_blockStarts = nullptr;
    double* m_ys = nullptr;
    DayNumber* m_days = nullptr;  // Null while no point has a day.
    // The items of the bulk append this part writes the points of.
    std::size_t m_firstItem = 0;
    std::size_t m_endItem = 0;
    // The points, as indexes in the series.
    std::size_t m_next = 0;
    std::size_t m_end = 0;
    std::size_t m_labelOffset = 0;
    std::size_t m_labelEndOffset = 0;
    std::size_t m_blockStart = 0;
    double m_yMin = INFINITY;
    double m_yMax = -INFINITY;
};

// Writes the plan's parts into `target`, each by `write`, the second on a thread of its own (on
// this one too when no thread can be had), and returns once both are done. Throws what a part
// threw, or ChartError when a part did not write all its points; the caller then takes its points
// back, as it does when it fails itself.
BulkWritten WriteBulkParts(const BulkPlan& plan, const BulkTarget& target,
                           const std::function<void(BulkPart&, QString&)>& write);
