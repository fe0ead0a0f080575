#include "chart/LineSeries.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::size_t LabelBlockShift = SeriesLabels::LabelBlockShift;
constexpr std::size_t LabelBlockSize = SeriesLabels::LabelBlockSize;
constexpr std::uint32_t WideLabelBit = SeriesLabels::WideLabelBit;

struct LabelBytes {
    std::size_t count;
    bool wide;
};

}  // namespace

void LineSeries::append(double x, double y, QStringView label, DayNumber day)
{
    Points& points = m_points.change();
    const SeriesLabels::KeptText kept = SeriesLabels::KeepText(label);
    points.appendPoint(x, y, day, kept.bytes, [&](char* into) -> LabelBytes {
        SeriesLabels::WriteKeptText(into, kept);
        return {kept.bytes, kept.wide};
    });
    askForRepaint();
}

template<typename WriteLabel>
void LineSeries::Points::appendPoint(double pointX, double pointY, DayNumber pointDay, std::size_t labelRoom,
                                     WriteLabel writeLabel)
{
    if (!std::isfinite(pointX) || !std::isfinite(pointY))
        throw ChartError("A chart point must have finite X and Y values");
    // X never decreases, so the largest X is the last one.
    const std::size_t index = y.size();
    if (index != 0 && pointX < xRange.max)
        throw ChartError("Chart points must be added in ascending X order");
    const bool xStaysIndex = xIsIndex && pointX == static_cast<double>(index);
    const bool labelBlockStarts = index % LabelBlockSize == 0;
    const bool keepsDay = pointDay != NoDay || !day.empty();

    // Room first in every array, then the writes, which cannot fail: a failed allocation leaves
    // the arrays in step and the series as it was. The first X that is not its index brings the
    // X of every earlier point into the array, and the first day a NoDay for every earlier point.
    labelBytes.reserveForAppending(labelRoom);
    labelEnd.reserveForAppending(1);
    if (labelBlockStarts)
        labelBlockStart.reserveForAppending(1);
    if (!xStaysIndex)
        x.reserveForAppending(xIsIndex ? index + 1 : 1);
    y.reserveForAppending(1);
    if (keepsDay)
        day.reserveForAppending(day.empty() ? index + 1 : 1);
    summaries.makeRoomFor(index);

    if (labelBlockStarts)
        labelBlockStart.push_back(labelBytes.size());
    // Nothing is written for an empty label, whose bytes may not exist.
    const LabelBytes label = labelRoom == 0 ? LabelBytes{0, false} : writeLabel(labelBytes.end());
    labelBytes.appendUninitialised(label.count);
    const std::size_t endInBlock = labelBytes.size() - labelBlockStart.back();
    labelEnd.push_back(static_cast<std::uint32_t>(endInBlock) | (label.wide ? WideLabelBit : 0));
    if (!xStaysIndex) {
        for (std::size_t i = x.size(); i < index; ++i)
            x.push_back(static_cast<double>(i));
        x.push_back(pointX);
        xIsIndex = false;
    }
    y.push_back(pointY);
    if (keepsDay) {
        while (day.size() < index)
            day.push_back(NoDay);
        day.push_back(pointDay);
    }

    if (index == 0) {
        xRange = {pointX, pointX};
        yRange = {pointY, pointY};
    } else {
        xRange.max = pointX;
        yRange.min = std::min(yRange.min, pointY);
        yRange.max = std::max(yRange.max, pointY);
    }
    summaries.add({y.data(), y.size()}, index);
}

void LineSeries::Points::reserve(std::size_t points, std::size_t labelRoom)
{
    // Room for exactly these points in a series that has none (a load's, which may be millions),
    // else geometrically, as appending point by point grows: a followed file brings a few points
    // many times a second, and room made to the point each time would move the small arrays,
    // which live on the heap, on every append.
    const std::size_t total = y.size() + points;
    labelBytes.reserveForAppending(labelRoom);
    labelEnd.reserveForAppending(points);
    labelBlockStart.reserveForAppending(total / LabelBlockSize + 1 - labelBlockStart.size());
    if (!xIsIndex)
        x.reserveForAppending(total - x.size());
    y.reserveForAppending(points);
    if (!day.empty())
        day.reserveForAppending(total - day.size());
    summaries.reserve(total);
}

BulkTarget LineSeries::Points::sizeForBulk(const BulkPlan& plan, bool withDays)
{
    // Room in every array first, then their sizes, which cannot fail: the parts write into them.
    // The first days bring a NoDay for every earlier point.
    const bool keepsDays = withDays || !day.empty();
    if (keepsDays)
        day.reserveForAppending(plan.end - day.size());
    reserve(plan.points(), plan.labelBytes);
    const std::size_t labelBase = labelBytes.size();
    y.appendUninitialised(plan.points());
    if (keepsDays) {
        while (day.size() < plan.first)
            day.push_back(NoDay);
        day.appendUninitialised(plan.points());
    }
    labelEnd.appendUninitialised(plan.points());
    labelBlockStart.appendUninitialised((plan.end + LabelBlockSize - 1) / LabelBlockSize
                                        - (plan.first + LabelBlockSize - 1) / LabelBlockSize);
    labelBytes.appendUninitialised(plan.labelBytes);
    return {labelBytes.data(), labelEnd.data(), labelBlockStart.data(), y.data(), keepsDays ? day.data() : nullptr,
            labelBase};
}

void LineSeries::appendBulk(std::span<const double> ys, std::span<const DayNumber> days, std::size_t twoThreadPoints,
                            const std::function<std::size_t(std::size_t, std::size_t)>& textBytes,
                            const std::function<void(BulkPart&, QString&)>& write)
{
    Points& points = m_points.change();
    // Once an X has left its index, count() is no longer the next X, and writing the Xs of the
    // points would cost the bulk append the array it saves.
    if (!points.xIsIndex)
        throw ChartError("Points can be added in bulk only while every X is its point's index");
    if (!days.empty() && days.size() != ys.size())
        throw ChartError("A bulk append must have a day for every item or none");
    const BulkPlan plan = PlanBulkAppend(ys, points.y.size(), twoThreadPoints, textBytes);
    if (plan.points() == 0)
        return;

    const bool daysWereKept = !points.day.empty();
    const BulkTarget target = points.sizeForBulk(plan, !days.empty());
    BulkWritten written;
    try {
        written = WriteBulkParts(plan, target, write);
        points.labelBytes.truncate(written.labelEnd);
        points.summaries.summariseUpTo({points.y.data(), points.y.size()}, plan.end);
    } catch (...) {
        points.takeBack(plan.first, daysWereKept);
        throw;
    }
    if (plan.first == 0) {
        points.xRange = {0, 0};
        points.yRange = {INFINITY, -INFINITY};
    }
    points.xRange.max = static_cast<double>(plan.end - 1);
    points.yRange.min = std::min(points.yRange.min, written.yMin);
    points.yRange.max = std::max(points.yRange.max, written.yMax);
    askForRepaint();
}

void LineSeries::Points::takeBack(std::size_t count, bool daysWereKept)
{
    y.truncate(count);
    day.truncate(daysWereKept ? count : 0);
    labelEnd.truncate(count);
    if (!xIsIndex)
        x.truncate(count);
    labelBlockStart.truncate((count + LabelBlockSize - 1) / LabelBlockSize);
    labelBytes.truncate(count == 0 ? 0
                                   : labelBlockStart[(count - 1) / LabelBlockSize]
                                         + (labelEnd[count - 1] & ~WideLabelBit));
    summaries.truncate(count);
    const std::size_t keptLines = static_cast<std::size_t>(
        std::lower_bound(unfiguredPoint.data(), unfiguredPoint.data() + unfiguredPoint.size(), std::uint64_t(count))
        - unfiguredPoint.data());
    unfiguredPoint.truncate(keptLines);
    unfiguredDay.truncate(keptLines);
    // A load that starts where the kept points end keeps its start: its points come again.
    while (!loadStart.empty() && loadStart.back() > count)
        loadStart.pop_back();
}

void LineSeries::beginLoad()
{
    const std::size_t start = count();
    if (!points().loadStart.empty() && points().loadStart.back() == start)
        return;
    Points& points = m_points.change();
    points.loadStart.push_back(start);
}

void LineSeries::addLinesWithoutFigure(std::size_t point, std::span<const DayNumber> days)
{
    if (days.empty())
        return;
    if (point >= count() || (!points().unfiguredPoint.empty() && point < points().unfiguredPoint[points().unfiguredPoint.size() - 1]))
        throw ChartError("Lines without a figure go with a point at or after the last one given some");
    Points& points = m_points.change();
    points.unfiguredPoint.reserveForAppending(days.size());
    points.unfiguredDay.reserveForAppending(days.size());
    std::uint64_t* const attached = points.unfiguredPoint.appendUninitialised(days.size());
    std::fill(attached, attached + days.size(), std::uint64_t(point));
    points.unfiguredDay.append(days.data(), days.size());
}

std::size_t LineSeries::linesWithoutFigureWithin(std::size_t first, std::size_t last) const
{
    const std::uint64_t* const begin = points().unfiguredPoint.data();
    const std::uint64_t* const end = begin + points().unfiguredPoint.size();
    return static_cast<std::size_t>(std::lower_bound(begin, end, std::uint64_t(last))
                                    - std::lower_bound(begin, end, std::uint64_t(first)));
}

void LineSeries::truncate(std::size_t count)
{
    if (count >= this->count())
        return;
    if (count == 0) {
        clear();
        return;
    }
    Points& points = m_points.change();
    points.takeBack(count, true);
    ++points.clearCount;
    // X never decreases, and the summaries give the Y range of what is left.
    points.xRange = {x(0), x(count - 1)};
    const auto [yMin, yMax] = yMinMax(0, count);
    points.yRange = {yMin, yMax};
    if (m_repaint) {
        m_repaintRequested = true;
        m_repaint();
    }
}

void LineSeries::clear()
{
    Points& points = m_points.change();
    // Every array is swapped for an empty one, which holds no memory: the next append makes room
    // in every array again before it writes, and its X is 0 again.
    const std::uint64_t clears = points.clearCount;
    points = Points();
    points.clearCount = clears + 1;
    if (m_repaint) {
        m_repaintRequested = true;
        m_repaint();
    }
}

void LineSeries::askForRepaint()
{
    // One request until the next paint: asking once a point would cost a large load much of its time.
    if (m_repaint && !m_repaintRequested) {
        m_repaintRequested = true;
        m_repaint();
    }
}

std::size_t LineSeries::firstPointAtOrBeyond(const ScaleMap& bottomMap, std::size_t first, std::size_t last,
                                             long double pixel) const
{
    // Galloping from `first`: the answer is usually near, and nearby X values share cache lines.
    std::size_t step = 1;
    while (first + step <= last && bottomMap.toPixel(x(first + step - 1)) < pixel) {
        first += step;
        step *= 2;
    }
    last = std::min(last, first + step - 1);
    while (first < last) {
        const std::size_t middle = first + (last - first) / 2;
        if (bottomMap.toPixel(x(middle)) < pixel)
            first = middle + 1;
        else
            last = middle;
    }
    return first;
}

QString LineSeries::label(std::size_t index) const
{
    if (m_labelSource)
        return m_labelSource(index);
    const Points& kept = points();
    const std::size_t blockFirst = index & ~(LabelBlockSize - 1);
    const std::size_t start = index == blockFirst ? 0 : (kept.labelEnd[index - 1] & ~WideLabelBit);
    const std::uint32_t end = kept.labelEnd[index];
    const char* const bytes = kept.labelBytes.data() + kept.labelBlockStart[index >> LabelBlockShift] + start;
    const std::size_t byteCount = (end & ~WideLabelBit) - start;
    if (!(end & WideLabelBit))
        return QString::fromLatin1(bytes, static_cast<qsizetype>(byteCount));
    // The bytes need not be aligned for char16_t, so they are copied rather than viewed.
    QString text(static_cast<qsizetype>(byteCount / sizeof(char16_t)), Qt::Uninitialized);
    std::memcpy(text.data(), bytes, byteCount);
    return text;
}
