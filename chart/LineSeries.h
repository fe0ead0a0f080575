#pragma once

#include "chart/Axis.h"
#include "chart/ChartError.h"
#include "chart/ScaleMap.h"
#include "logic/DayOfLine.h"
#include "memory/HugePageArray.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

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

// The points of the chart's one line: X, Y, a label and maybe a day each, in the order added. Points are only
// ever appended, never changed; clear() removes them all at once. X must not decrease, which lets the chart find the
// visible points by binary search. A series can hold millions of points, so they are kept lean: X is
// stored only once some X differs from its point's index, and labels share one byte buffer, a label
// whose characters all lie in Latin-1 taking a byte a character, any other two. A label keeps at
// most its first MaxLabelLength characters. Days take four bytes a point, and nothing until some
// point has one.
class LineSeries {
public:
    // Far more than any axis or legend can show.
    static constexpr std::size_t MaxLabelLength = std::size_t(1) << 20;
    // Below this many points a bulk append writes on one thread: a second one costs about what it
    // saves.
    static constexpr std::size_t TwoThreadPoints = 64 * 1024;

    // `repaint` asks the series' owner to repaint it (a widget's update()); called once after a
    // change until the owner calls markPainted(). A series that knows no painter need not say. Only
    // a function, so that the series costs a program that draws no widget nothing of Qt's widgets.
    // `beforeChange` is called on the changing thread before any change of the points (an append,
    // a clear, a truncation): an owner that lets another thread read the series meanwhile waits
    // there for that reader to finish. A series is changed from one thread only, and read from
    // others only between such calls.
    explicit LineSeries(std::function<void()> repaint = {}, std::function<void()> beforeChange = {})
        : m_repaint(std::move(repaint))
        , m_beforeChange(std::move(beforeChange))
    {
    }
    LineSeries(const LineSeries&) = delete;
    LineSeries& operator=(const LineSeries&) = delete;

    // Appends a point, with its day or NoDay, and asks the owner to repaint; nothing is laid out or
    // scanned. Throws ChartError, keeping the series as it was, when X or Y is not finite or X is
    // below the last X.
    void append(double x, double y, QStringView label, DayNumber day = NoDay);

    // Appends a point for each item of `ys` whose Y is finite, labelled from `labels` and with the
    // item's day from `days` (as many as `ys`, or none for no days), as append(count(), y, label, day)
    // would item after item; an item whose Y is not finite (a line that
    // has no figure) gives no point. Room is made once for all of them, and from `twoThreadPoints`
    // points on they are written on two threads, so that a load of millions hands them over on two
    // cores. Throws ChartError, leaving the series exactly as it was, when some X is not its
    // point's index (the points would not continue from the last X) or a label breaks the promises
    // of BulkLabels; std::bad_alloc and whatever `labels` throws leave it as it was too.
    template<BulkLabels Labels>
    void appendBulk(std::span<const double> ys, const Labels& labels, std::size_t twoThreadPoints = TwoThreadPoints,
                    std::span<const DayNumber> days = {})
    {
        appendBulk(
            ys, days, twoThreadPoints,
            [&](std::size_t from, std::size_t to) -> std::size_t { return labels.textBytes(from, to); },
            [&](BulkPart& part, QString& scratch) { part.write(ys, days, labels, scratch); });
    }

    // Removes every point, handing their memory back, and asks the owner to repaint. Nothing is
    // allocated, so nothing can fail.
    void clear();

    // Keeps the first `count` points and removes the rest (none when count >= count()), as when a
    // file's points are read again, and asks the owner to repaint. Allocates nothing.
    void truncate(std::size_t count);

    // The owner calls this when it paints: the next append asks for a repaint again.
    void markPainted() { m_repaintRequested = false; }

    std::size_t count() const { return m_y.size(); }
    bool empty() const { return m_y.empty(); }
    // Whether every point's X is its index (0, 1, 2, ...), as the window adds them: then the point
    // at an X is found without a search.
    bool xIsIndex() const { return m_xIsIndex; }
    double x(std::size_t index) const { return m_xIsIndex ? static_cast<double>(index) : m_x[index]; }
    double y(std::size_t index) const { return m_y[index]; }
    std::span<const double> yValues() const { return {m_y.data(), m_y.size()}; }
    QString label(std::size_t index) const;
    // The point's day, if it has one.
    std::optional<DayNumber> day(std::size_t index) const
    {
        if (m_day.empty() || m_day[index] == NoDay)
            return std::nullopt;
        return m_day[index];
    }
    // Whether some point has a day.
    bool hasDays() const { return !m_day.empty(); }
    // How many times points have been taken away (cleared or truncated): the points at an index are
    // the same ones for as long as this stays.
    std::uint64_t clearCount() const { return m_clearCount; }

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
    static constexpr std::size_t SummaryBlockShift = 4;
    static constexpr std::size_t SummaryBlockSize = std::size_t(1) << SummaryBlockShift;
    // Labels are found through blocks of this many points: an end offset within a block fits 31
    // bits even if every label in it were a wide one of MaxLabelLength characters. The two parts of
    // a bulk append meet where a block ends, so each starts its own blocks.
    static constexpr std::size_t LabelBlockShift = 9;
    static constexpr std::size_t LabelBlockSize = std::size_t(1) << LabelBlockShift;
    // The top bit of a label's end offset marks a wide label.
    static constexpr std::uint32_t WideLabelBit = std::uint32_t(1) << 31;
    static_assert(LabelBlockSize * 2 * MaxLabelLength < WideLabelBit);

    // Copies `length` bytes and says whether every one of them lies below 128. Most labels are a
    // few characters: two loads and two stores that may overlap copy and test up to 16 of them,
    // where a call to memcpy would cost more than the copy.
    static bool CopyAscii(char* into, const char* from, std::size_t length)
    {
        const auto copyEnds = [&]<typename Word>(Word) {
            Word first;
            Word last;
            std::memcpy(&first, from, sizeof(Word));
            std::memcpy(&last, from + length - sizeof(Word), sizeof(Word));
            std::memcpy(into, &first, sizeof(Word));
            std::memcpy(into + length - sizeof(Word), &last, sizeof(Word));
            return ((first | last) & static_cast<Word>(0x8080808080808080u)) == 0;
        };
        if (length > 16) {
            std::memcpy(into, from, length);
            unsigned char bits = 0;
            for (std::size_t i = 0; i < length; ++i)
                bits |= static_cast<unsigned char>(from[i]);
            return bits < 0x80;
        }
        if (length >= 8)
            return copyEnds(std::uint64_t());
        if (length >= 4)
            return copyEnds(std::uint32_t());
        if (length == 0)
            return true;
        // The first, middle and last bytes are every byte of one to three.
        const char first = from[0];
        const char middle = from[length / 2];
        const char last = from[length - 1];
        into[0] = first;
        into[length / 2] = middle;
        into[length - 1] = last;
        return ((static_cast<unsigned char>(first) | static_cast<unsigned char>(middle) | static_cast<unsigned char>(last)) & 0x80) == 0;
    }

    // The points of a bulk append that one thread writes, straight into the series' arrays, which
    // are sized for every part before any is written. On a cache line of its own: parts written
    // side by side on two cores would otherwise take the line from each other on every point.
    class alignas(64) BulkPart {
    public:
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
                const std::size_t length = std::min(bytes.size(), MaxLabelLength);
                if (CopyAscii(startPoint(length), bytes.data(), length))
                    endPoint(y, length, false);
                else
                    writeText(y, labels.text(item, scratch));
            }
        }

    private:
        friend class LineSeries;
        // Starts a label block where the point starts one, and returns where its label of
        // `labelBytes` goes. Throws ChartError, writing nothing, beyond the part's points or bytes.
        char* startPoint(std::size_t labelBytes)
        {
            if (m_next == m_end || labelBytes > m_labelEndOffset - m_labelOffset)
                throw ChartError("A label of the chart's points is longer than its source said");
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
    // The bulk append, but for the calls into its label source. Each part is written by `write`.
    void appendBulk(std::span<const double> ys, std::span<const DayNumber> days, std::size_t twoThreadPoints,
                    const std::function<std::size_t(std::size_t, std::size_t)>& textBytes,
                    const std::function<void(BulkPart&, QString&)>& write);
    // Makes room for `points` more points with `labelBytes` bytes of labels in all, so that the
    // writes that follow allocate nothing. Throws std::bad_alloc, changing no point.
    void reserve(std::size_t points, std::size_t labelBytes);

    struct LabelBytes {
        std::size_t count;
        bool wide;
    };
    // Appends a point once every array has room, its label bytes among them `labelRoom` more:
    // `writeLabel` writes the label there and says what it wrote.
    template<typename WriteLabel>
    void appendPoint(double x, double y, DayNumber day, std::size_t labelRoom, WriteLabel writeLabel);
    void makeRoomInSummaries(std::size_t index);
    void addToSummaries(std::size_t index);
    // The smallest and largest Y of block `block` of level `level`: of its 16 points on level 0, of
    // its 16 blocks of the level below above it. The block must be complete.
    std::pair<double, double> blockSummary(std::size_t level, std::size_t block) const;
    // Asks the owner to repaint, once until the next paint.
    void askForRepaint();
    void beforeChange() const
    {
        if (m_beforeChange)
            m_beforeChange();
    }
    // Summarises every block that the first `end` points complete and that is not yet summarised.
    // Throws std::bad_alloc when there is no memory, leaving empty levels behind.
    void summariseUpTo(std::size_t end);
    // Takes the series back to its first `count` points after a bulk append that did not finish,
    // before its ranges were widened; the days go too unless they were kept before it.
    void takeBack(std::size_t count, bool daysWereKept);

    std::function<void()> m_repaint;
    std::function<void()> m_beforeChange;
    bool m_repaintRequested = false;
    std::uint64_t m_clearCount = 0;
    // Huge pages for millions of points, moved by the kernel rather than copied as they grow.
    HugePageArray<double> m_x;  // Empty while every X is its index.
    HugePageArray<double> m_y;
    HugePageArray<DayNumber> m_day;  // Empty until some point has a day; then one per point.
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
