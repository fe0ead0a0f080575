#pragma once

#include "chart/Axis.h"
#include "chart/ChartError.h"
#include "chart/ScaleMap.h"
#include "memory/HugePageArray.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <utility>
#include <vector>

// The points of the chart's one line: X, Y and a label each, in the order added. Points are only
// ever appended, never changed; clear() removes them all at once. X must not decrease, which lets the chart find the
// visible points by binary search. A series can hold millions of points, so they are kept lean: X is
// stored only once some X differs from its point's index, and labels share one byte buffer, a label
// whose characters all lie in Latin-1 taking a byte a character, any other two. A label keeps at
// most its first MaxLabelLength characters.
class LineSeries {
public:
    // Far more than any axis or legend can show.
    static constexpr std::size_t MaxLabelLength = std::size_t(1) << 20;

    // `repaint` asks the series' owner to repaint it (a widget's update()); called once after a
    // change until the owner calls markPainted(). A series that knows no painter need not say. Only
    // a function, so that the series costs a program that draws no widget nothing of Qt's widgets.
    explicit LineSeries(std::function<void()> repaint = {})
        : m_repaint(std::move(repaint))
    {
    }
    LineSeries(const LineSeries&) = delete;
    LineSeries& operator=(const LineSeries&) = delete;

    // Appends a point and asks the owner to repaint; nothing is laid out or scanned.
    // Throws ChartError, keeping the series as it was, when X or Y is not finite or X is below the
    // last X.
    void append(double x, double y, QStringView label);
    void append(double x, double y, QLatin1StringView label);

    // Appends a point at X = count(), as append(count(), y, label) does, with the same failures:
    // the loop of a load that hands over many points. Inline, so that most points are a few stores.
    void appendAtIndex(double y, QLatin1StringView label)
    {
        const std::size_t index = m_y.size();
        const std::size_t length = static_cast<std::size_t>(label.size());
        // Points that start a label block, complete a min/max block, or need room or a repaint
        // request take the general way.
        const bool general = !m_xIsIndex || !(m_repaintRequested || !m_repaint) || index % LabelBlockSize == 0
                             || (index + 1) % SummaryBlockSize == 0 || m_y.size() == m_y.capacity()
                             || m_labelEnd.size() == m_labelEnd.capacity() || length > MaxLabelLength
                             || length > m_labelBytes.capacity() - m_labelBytes.size() || !std::isfinite(y);
        if (general) {
            append(static_cast<double>(index), y, label);
            return;
        }
        if (length != 0)
            std::memcpy(m_labelBytes.appendUninitialised(length), label.data(), length);
        m_labelEnd.push_back(static_cast<std::uint32_t>(m_labelBytes.size() - m_labelBlockStart.back()));
        m_y.push_back(y);
        m_xRange.max = static_cast<double>(index);
        m_yRange.min = std::min(m_yRange.min, y);
        m_yRange.max = std::max(m_yRange.max, y);
    }

    // Makes room for `points` more points with `labelBytes` bytes of labels in all (a character of
    // Latin-1 is a byte, any other two), so that the appends that follow allocate nothing: a load
    // that knows how many points it brings reserves once. Throws std::bad_alloc, changing nothing.
    void reserve(std::size_t points, std::size_t labelBytes);

    // Appending many points at once, as appendAtIndex() would one at a time, but in parts that may be
    // written on different threads at the same time: a load of millions of points hands them over
    // on every core. startBulk() makes room in every array for all the parts; each BulkPart then
    // appends exactly its points, in order, on one thread; finishBulk() makes them the series'
    // points, or, when a part did not write all of its points, leaves the series as it was before
    // startBulk(). Nothing else may use the series in between.
    // On a cache line of its own: parts written side by side on two cores would otherwise take the
    // line from each other on every point.
    class alignas(64) BulkPart {
    public:
        // Appends the part's next point at X = its index. Y must be finite; the label keeps at
        // most MaxLabelLength characters and, with the labels before it in the part, at most the
        // label bytes the part was given.
        void append(double y, QLatin1StringView label)
        {
            const std::size_t length = std::min(static_cast<std::size_t>(label.size()), MaxLabelLength);
            CopyLabel(startPoint(length), label.data(), length);
            endPoint(y, length, false);
        }
        void append(double y, QStringView label);

    private:
        friend class LineSeries;
        // Most labels are a few characters: two loads and two stores that may overlap copy up to
        // 16 of them, where a call to memcpy would cost more than the copy.
        static void CopyLabel(char* into, const char* from, std::size_t length)
        {
            const auto copyEnds = [&]<typename Word>(Word) {
                Word first;
                Word last;
                std::memcpy(&first, from, sizeof(Word));
                std::memcpy(&last, from + length - sizeof(Word), sizeof(Word));
                std::memcpy(into, &first, sizeof(Word));
                std::memcpy(into + length - sizeof(Word), &last, sizeof(Word));
            };
            if (length > 16)
                std::memcpy(into, from, length);
            else if (length >= 8)
                copyEnds(std::uint64_t());
            else if (length >= 4)
                copyEnds(std::uint32_t());
            else if (length != 0) {
                into[0] = from[0];
                into[length / 2] = from[length / 2];
                into[length - 1] = from[length - 1];
            }
        }
        // Starts a label block where the point starts one, and returns where its label of
        // `labelBytes` goes. Throws ChartError, writing nothing, beyond the part's points or bytes.
        char* startPoint(std::size_t labelBytes)
        {
            if (m_next == m_end || labelBytes > m_labelEndOffset - m_labelOffset)
                throw ChartError("A part of the chart's points got more than it was given room for");
            if (m_next % LabelBlockSize == 0) {
                m_blockStarts[m_next / LabelBlockSize] = m_labelOffset;
                m_blockStart = m_labelOffset;
            }
            return m_labels + m_labelOffset;
        }
        void endPoint(double y, std::size_t labelBytes, bool wide)
        {
            m_labelOffset += labelBytes;
            m_labelEnds[m_next] = static_cast<std::uint32_t>(m_labelOffset - m_blockStart) | (wide ? WideLabelBit : 0);
            m_ys[m_next] = y;
            if (m_xs)
                m_xs[m_next] = static_cast<double>(m_next);
            m_yMin = std::min(m_yMin, y);
            m_yMax = std::max(m_yMax, y);
            ++m_next;
        }

        // The series' arrays, sized for every part before any is written.
        char* m_labels = nullptr;
        std::uint32_t* m_labelEnds = nullptr;
        std::size_t* m_blockStarts = nullptr;
        double* m_ys = nullptr;
        double* m_xs = nullptr;  // Null while every X is its index.
        std::size_t m_first = 0;
        std::size_t m_next = 0;
        std::size_t m_end = 0;
        std::size_t m_labelOffset = 0;
        std::size_t m_labelEndOffset = 0;
        std::size_t m_blockStart = 0;
        double m_yMin = INFINITY;
        double m_yMax = -INFINITY;
    };
    struct BulkPartSize {
        std::size_t points;
        // At least the bytes of the part's labels: a character of Latin-1 is a byte, any other two.
        std::size_t labelBytes;
    };
    // Every part but the last ends where a label block ends: count() plus the points of the parts
    // up to it is a multiple of this.
    static constexpr std::size_t BulkAlignment = std::size_t(1) << 9;
    // Throws std::bad_alloc, changing nothing, when there is no memory, and std::invalid_argument
    // when a part but the last does not end on BulkAlignment.
    std::vector<BulkPart> startBulk(std::span<const BulkPartSize> parts);
    // Throws ChartError, leaving the series as it was before startBulk(), when a part did not append
    // all of its points, and std::bad_alloc the same way when there is no memory.
    void finishBulk(std::span<const BulkPart> parts);

    // Removes every point, handing their memory back, and asks the owner to repaint. Nothing is
    // allocated, so nothing can fail.
    void clear();

    // The owner calls this when it paints: the next append asks for a repaint again.
    void markPainted() { m_repaintRequested = false; }

    std::size_t count() const { return m_y.size(); }
    bool empty() const { return m_y.empty(); }
    // Whether every point's X is its index (0, 1, 2, ...), as the window adds them: then the point
    // at an X is found without a search.
    bool xIsIndex() const { return m_xIsIndex; }
    double x(std::size_t index) const { return m_xIsIndex ? static_cast<double>(index) : m_x[index]; }
    double y(std::size_t index) const { return m_y[index]; }
    QString label(std::size_t index) const;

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
    // Min/max summaries are kept per block of this many points, and per block of such blocks.
    static constexpr std::size_t SummaryBlockSize = 16;
    // Labels are found through blocks of this many points: an end offset within a block fits 31
    // bits even if every label in it were a wide one of MaxLabelLength characters.
    static constexpr std::size_t LabelBlockSize = BulkAlignment;
    // The top bit of a label's end offset marks a wide label.
    static constexpr std::uint32_t WideLabelBit = std::uint32_t(1) << 31;

    struct LabelBytes {
        std::size_t count;
        bool wide;
    };
    // Appends a point once every array has room, its label bytes among them `labelRoom` more:
    // `writeLabel` writes the label there and says what it wrote.
    template<typename WriteLabel>
    void appendPoint(double x, double y, std::size_t labelRoom, WriteLabel writeLabel);
    void makeRoomInSummaries(std::size_t index);
    void addToSummaries(std::size_t index);
    // The smallest and largest Y of block `block` of level `level`: of its 16 points on level 0, of
    // its 16 blocks of the level below above it. The block must be complete.
    std::pair<double, double> blockSummary(std::size_t level, std::size_t block) const;
    // Asks the owner to repaint, once until the next paint.
    void askForRepaint();
    // Summarises every block that the first `end` points complete and that is not yet summarised.
    // Throws std::bad_alloc when there is no memory, leaving empty levels behind.
    void summariseUpTo(std::size_t end);
    // Takes the series back to its first `count` points after a bulk append that did not finish,
    // before its ranges were widened.
    void takeBack(std::size_t count);

    std::function<void()> m_repaint;
    bool m_repaintRequested = false;
    // Huge pages for millions of points, moved by the kernel rather than copied as they grow.
    HugePageArray<double> m_x;  // Empty while every X is its index.
    HugePageArray<double> m_y;
    // The labels' characters, one after the other: Latin-1 bytes, or UTF-16 code units in the
    // machine's byte order for a label marked wide.
    HugePageArray<char> m_labelBytes;
    // Per point, where its label ends, counted from its block's start in m_labelBytes; the top bit
    // marks a wide label. A label starts where the one before it in its block ends. Blocks of
    // LabelBlockSize points keep the offsets within 31 bits.
    HugePageArray<std::uint32_t> m_labelEnd;
    HugePageArray<std::size_t> m_labelBlockStart;
    AxisRange m_xRange;
    AxisRange m_yRange;
    bool m_xIsIndex = true;
    // Level k holds the min and max of each complete block of 16^(k+1) points.
    struct MinMax {
        double min;
        double max;
    };
    std::vector<HugePageArray<MinMax>> m_blocks;
};
