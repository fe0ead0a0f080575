#pragma once

#include "chart/Axis.h"
#include "chart/BulkAppend.h"
#include "chart/ChangeGuarded.h"
#include "chart/ChartError.h"
#include "chart/ScaleMap.h"
#include "chart/SeriesLabels.h"
#include "chart/YMinMaxTree.h"
#include "logic/DayOfLine.h"
#include "memory/HugePageArray.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// The points of the chart's one line: X, Y, a label and maybe a day each, in the order added. A
// point once added is never changed: points are appended, one or many at once, and taken away from
// the end, all of them (clear()) or all after the first few (truncate()). X must not decrease, which
// lets the chart find the visible points by binary search. A series can hold millions of points, so
// they are kept lean: X is stored only once some X differs from its point's index, and labels share
// one byte buffer (SeriesLabels). A label keeps at most its first MaxLabelLength characters. Days
// take four bytes a point, and nothing until some point has one.
//
// One thread changes a series; other threads may read it between changes. That holds by
// construction: the points live in a ChangeGuarded, whose only way to a mutable reference calls
// `beforeChange` first, so every change, whichever function makes it, runs the hook before it
// writes, and the owner waits there for its readers.
class LineSeries {
public:
    static constexpr std::size_t MaxLabelLength = SeriesLabels::MaxLabelLength;
    // Below this many points a bulk append writes on one thread: a second one costs about what it
    // saves.
    static constexpr std::size_t TwoThreadPoints = 64 * 1024;

    // `repaint` asks the series' owner to repaint it (a widget's update()); called once after a
    // change until the owner calls markPainted(). A series that knows no painter need not say. Only
    // a function, so that the series costs a program that draws no widget nothing of Qt's widgets.
    // `beforeChange` is called on the changing thread before any change of the points (an append,
    // a clear, a truncation), and may read the series: an owner that lets another thread read the
    // series meanwhile waits there for that reader to finish.
    explicit LineSeries(std::function<void()> repaint = {}, std::function<void()> beforeChange = {})
        : m_repaint(std::move(repaint))
        , m_points(std::move(beforeChange))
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

    // Keeps `days.size()` lines that have no figure, with their days (NoDay where a line has none),
    // beside the point `point` (< count()): a load's lines without a figure go with the next point
    // of the load, or its last point where none follows, so that a stretch of points counts the days
    // that lie among them, as the summary counts them. A point at or after the last one given lines
    // so far. Throws ChartError (keeping the series as it was) for any other point, std::bad_alloc
    // likewise. No repaint: nothing drawn changes.
    void addLinesWithoutFigure(std::size_t point, std::span<const DayNumber> days);
    // The days of the lines without a figure kept so far, in the order of their points.
    std::span<const DayNumber> daysWithoutFigure() const
    {
        return {points().unfiguredDay.data(), points().unfiguredDay.size()};
    }
    // The point each line without a figure goes with, in the same order, ascending.
    std::span<const std::uint64_t> pointsOfLinesWithoutFigure() const
    {
        return {points().unfiguredPoint.data(), points().unfiguredPoint.size()};
    }
    // How many lines without a figure go with the points first..last-1.
    std::size_t linesWithoutFigureWithin(std::size_t first, std::size_t last) const;

    // Marks the points appended from now on as a new load's, so that a running total starts afresh
    // at the first of them: a load of a file calls it before its points arrive (a followed file's
    // later lines are the same load's). A start where one is marked already is kept once. No
    // repaint: nothing drawn changes. Throws std::bad_alloc, keeping the series as it was.
    void beginLoad();
    // The first point of each load marked by beginLoad(), ascending; a truncation keeps those at or
    // before the points kept, so a file read again keeps its start.
    std::span<const std::size_t> loadStarts() const { return points().loadStart; }

    // Removes every point, handing their memory back, and asks the owner to repaint. Nothing is
    // allocated, so nothing can fail.
    void clear();

    // Keeps the first `count` points and removes the rest (none when count >= count()), as when a
    // file's points are read again, and asks the owner to repaint. Allocates nothing.
    void truncate(std::size_t count);

    // The owner calls this when it paints: the next append asks for a repaint again.
    void markPainted() { m_repaintRequested = false; }

    std::size_t count() const { return points().y.size(); }
    bool empty() const { return points().y.empty(); }
    // Whether every point's X is its index (0, 1, 2, ...), as the window adds them: then the point
    // at an X is found without a search.
    bool xIsIndex() const { return points().xIsIndex; }
    double x(std::size_t index) const { return points().xIsIndex ? static_cast<double>(index) : points().x[index]; }
    double y(std::size_t index) const { return points().y[index]; }
    std::span<const double> yValues() const { return {points().y.data(), points().y.size()}; }
    QString label(std::size_t index) const;
    // Where the points' labels come from when they are not kept as texts: a series made from
    // something that names its points itself (the bars of a period view, named by their periods)
    // appends them without labels and gives the function here, which is called only for the labels
    // drawn or read out. It must be safe to call from any thread that reads the series.
    void setLabelSource(std::function<QString(std::size_t index)> source) { m_labelSource = std::move(source); }
    // The point's day, if it has one.
    std::optional<DayNumber> day(std::size_t index) const
    {
        if (points().day.empty() || points().day[index] == NoDay)
            return std::nullopt;
        return points().day[index];
    }
    // Whether some point has a day.
    bool hasDays() const { return !points().day.empty(); }
    // Every point's day, NoDay where it has none; empty while no point has a day.
    std::span<const DayNumber> days() const { return {points().day.data(), points().day.size()}; }
    // How many times points have been taken away (cleared or truncated): the points at an index are
    // the same ones for as long as this stays.
    std::uint64_t clearCount() const { return points().clearCount; }

    // The smallest and largest X and Y present; {0, 0} while empty. Kept as points arrive.
    AxisRange xRange() const { return points().xRange; }
    AxisRange yRange() const { return points().yRange; }
    // The smallest and largest Y of the points first..last-1 (first < last <= count()), in time
    // logarithmic in the span, so a pixel column of a million points costs no more than one of ten.
    std::pair<double, double> yMinMax(std::size_t first, std::size_t last) const
    {
        return points().summaries.yMinMax(yValues(), first, last);
    }
    // The first point index in [first, last) whose X maps at or beyond `pixel` on `bottomMap`.
    std::size_t firstPointAtOrBeyond(const ScaleMap& bottomMap, std::size_t first, std::size_t last,
                                     long double pixel) const;

private:
    // Everything a reader on another thread may read, and the changes that keep its arrays in step.
    struct Points {
        // Appends a point once every array has room, its label bytes among them `labelRoom` more:
        // `writeLabel` writes the label there and says what it wrote.
        template<typename WriteLabel>
        void appendPoint(double pointX, double pointY, DayNumber pointDay, std::size_t labelRoom, WriteLabel writeLabel);
        // Makes room for `points` more points with `labelRoom` bytes of labels in all, so that the
        // writes that follow allocate nothing. Throws std::bad_alloc, changing no point.
        void reserve(std::size_t points, std::size_t labelRoom);
        // Makes room for the points of `plan` and sizes every array for them, so that its parts
        // write into the arrays; `withDays` when the plan's items come with days. Throws
        // std::bad_alloc, changing no point.
        BulkTarget sizeForBulk(const BulkPlan& plan, bool withDays);
        // Takes the series back to its first `count` points after a bulk append that did not
        // finish, before its ranges were widened, or to truncate it; the days go too unless they
        // were kept before.
        void takeBack(std::size_t count, bool daysWereKept);

        // Huge pages for millions of points, moved by the kernel rather than copied as they grow.
        HugePageArray<double> x;  // Empty while every X is its index.
        HugePageArray<double> y;
        HugePageArray<DayNumber> day;  // Empty until some point has a day; then one per point.
        // The labels' characters, one after the other: Latin-1 bytes, or UTF-16 code units in the
        // machine's byte order for a label marked wide.
        HugePageArray<char> labelBytes;
        // Per point, where its label ends, counted from its block's start in labelBytes; the top
        // bit marks a wide label. A label starts where the one before it in its block ends. Blocks
        // of LabelBlockSize points keep the offsets within 31 bits.
        HugePageArray<std::uint32_t> labelEnd;
        HugePageArray<std::size_t> labelBlockStart;
        // The lines without a figure: the point each goes with, in order, and its day.
        HugePageArray<std::uint64_t> unfiguredPoint;
        HugePageArray<DayNumber> unfiguredDay;
        // Where each load begins; a few, so an ordinary vector.
        std::vector<std::size_t> loadStart;
        YMinMaxTree summaries;
        AxisRange xRange;
        AxisRange yRange;
        bool xIsIndex = true;
        std::uint64_t clearCount = 0;
    };

    const Points& points() const { return m_points.read(); }
    // The bulk append, but for the calls into its label source. Each part is written by `write`.
    void appendBulk(std::span<const double> ys, std::span<const DayNumber> days, std::size_t twoThreadPoints,
                    const std::function<std::size_t(std::size_t, std::size_t)>& textBytes,
                    const std::function<void(BulkPart&, QString&)>& write);
    // Asks the owner to repaint, once until the next paint.
    void askForRepaint();

    std::function<void()> m_repaint;
    std::function<QString(std::size_t)> m_labelSource;
    bool m_repaintRequested = false;
    ChangeGuarded<Points> m_points;
};
