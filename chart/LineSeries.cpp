#include "chart/LineSeries.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t BlockShift = 4;
constexpr std::size_t BlockSize = std::size_t(1) << BlockShift;
constexpr unsigned LengthBits = 21;
static_assert(LineSeries::MaxLabelLength < (std::size_t(1) << LengthBits));

// Makes room for one more element in `vector`, growing it geometrically, so that the push_back
// that follows cannot fail. Throws std::bad_alloc, changing nothing, when there is no memory.
template<typename Vector>
void MakeRoomForOneMore(Vector& vector)
{
    if (vector.size() == vector.capacity())
        vector.reserve(2 * vector.size() + 1);
}

void widen(std::pair<double, double>& into, std::pair<double, double> block)
{
    into.first = std::min(into.first, block.first);
    into.second = std::max(into.second, block.second);
}

}

void LineSeries::append(double x, double y, QStringView label)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        throw ChartError("A chart point must have finite X and Y values");
    if (!m_x.empty() && x < m_x.back())
        throw ChartError("Chart points must be added in ascending X order");

    // Room first in every array, then the writes, which cannot fail: a failed allocation leaves
    // the arrays in step and the series as it was.
    const std::size_t index = m_x.size();
    const std::size_t length = std::min(static_cast<std::size_t>(label.size()), MaxLabelLength);
    m_labelText.reserveForAppending(length);
    m_labelSpan.reserveForAppending(1);
    m_x.reserveForAppending(1);
    m_y.reserveForAppending(1);
    makeRoomInSummaries(index);

    const std::size_t start = m_labelText.size();
    m_labelText.append(label.utf16(), length);
    m_labelSpan.push_back(std::uint64_t(start) << LengthBits | length);
    m_x.push_back(x);
    m_y.push_back(y);

    m_xIsIndex = m_xIsIndex && x == static_cast<double>(index);
    if (index == 0) {
        m_xRange = {x, x};
        m_yRange = {y, y};
    } else {
        m_xRange.max = x;
        m_yRange.min = std::min(m_yRange.min, y);
        m_yRange.max = std::max(m_yRange.max, y);
    }
    addToSummaries(index);
    // One request until the next paint: asking a million times costs the load a sixth of its time.
    if (m_owner && !m_repaintRequested) {
        m_repaintRequested = true;
        m_owner->update();
    }
}

void LineSeries::clear()
{
    // Each array is swapped for an empty one, which holds no memory: the next append makes room in
    // every array again before it writes, and its X is 0 again.
    m_x = {};
    m_y = {};
    m_labelText = {};
    m_labelSpan = {};
    m_blocks = {};
    m_xRange = {};
    m_yRange = {};
    m_xIsIndex = true;
    if (m_owner) {
        m_repaintRequested = true;
        m_owner->update();
    }
}

void LineSeries::makeRoomInSummaries(std::size_t index)
{
    // The levels that point `index` completes a block of, as addToSummaries() will walk them.
    std::size_t levels = 0;
    for (std::size_t end = index + 1; end % BlockSize == 0; end /= BlockSize)
        ++levels;
    if (levels > m_blocks.size())
        m_blocks.reserve(levels);
    for (std::size_t level = 0; level < std::min(levels, m_blocks.size()); ++level)
        MakeRoomForOneMore(m_blocks[level]);
    // A new level starts with one block; its room is made before the level joins the others.
    while (m_blocks.size() < levels) {
        std::vector<std::pair<double, double>> level;
        level.reserve(1);
        m_blocks.push_back(std::move(level));
    }
}

void LineSeries::addToSummaries(std::size_t index)
{
    // Each completed block of 16 points is summarised; each level above completes in turn.
    std::size_t level = 0;
    std::size_t end = index + 1;  // Points or blocks of the level below, all complete.
    while (end % BlockSize == 0) {
        std::pair<double, double> summary{INFINITY, -INFINITY};
        if (level == 0) {
            for (std::size_t i = end - BlockSize; i < end; ++i)
                widen(summary, {m_y[i], m_y[i]});
        } else {
            const auto& below = m_blocks[level - 1];
            for (std::size_t i = end - BlockSize; i < end; ++i)
                widen(summary, below[i]);
        }
        m_blocks[level].push_back(summary);
        end = m_blocks[level].size();
        ++level;
    }
}

std::pair<double, double> LineSeries::yMinMax(std::size_t first, std::size_t last) const
{
    std::pair<double, double> result{INFINITY, -INFINITY};
    std::size_t lo = first;
    std::size_t hi = last;
    while (lo < hi && lo % BlockSize != 0)
        widen(result, {m_y[lo], m_y[lo]}), ++lo;
    while (hi > lo && hi % BlockSize != 0)
        --hi, widen(result, {m_y[hi], m_y[hi]});
    lo >>= BlockShift;
    hi >>= BlockShift;
    // Whole blocks only; a block inside [first, last) is complete, so it is summarised.
    for (std::size_t level = 0; lo < hi; ++level) {
        const auto& blocks = m_blocks[level];
        const bool lastLevel = level + 1 >= m_blocks.size();
        while (lo < hi && (lastLevel || lo % BlockSize != 0))
            widen(result, blocks[lo++]);
        while (hi > lo && hi % BlockSize != 0)
            widen(result, blocks[--hi]);
        lo >>= BlockShift;
        hi >>= BlockShift;
    }
    return result;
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
    return labelView(index).toString();
}

QStringView LineSeries::labelView(std::size_t index) const
{
    const std::uint64_t span = m_labelSpan[index];
    const std::size_t length = std::size_t(span & ((std::uint64_t(1) << LengthBits) - 1));
    if (length == 0)
        return {};
    return QStringView(m_labelText.data() + std::size_t(span >> LengthBits), qsizetype(length));
}
