#include "chart/LineSeries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::size_t BlockShift = 4;
constexpr std::size_t BlockSize = std::size_t(1) << BlockShift;
constexpr std::size_t LabelBlockShift = 9;
constexpr std::size_t LabelBlockSize = std::size_t(1) << LabelBlockShift;
// A label's end offset in m_labelEnd is within its block, below this bit, which marks a wide label.
constexpr std::uint32_t WideLabel = std::uint32_t(1) << 31;
static_assert(LabelBlockSize * 2 * LineSeries::MaxLabelLength < WideLabel);

void widen(std::pair<double, double>& into, std::pair<double, double> block)
{
    into.first = std::min(into.first, block.first);
    into.second = std::max(into.second, block.second);
}

template<typename MinMax>
void widen(std::pair<double, double>& into, MinMax block)
{
    widen(into, {block.min, block.max});
}

}

void LineSeries::append(double x, double y, QStringView label)
{
    const std::size_t length = std::min(static_cast<std::size_t>(label.size()), MaxLabelLength);
    const char16_t* const chars = label.utf16();
    if (!QtPrivate::isLatin1(QStringView(chars, static_cast<qsizetype>(length)))) {
        appendPoint(x, y, length * sizeof(char16_t), [&](char* into) -> LabelBytes {
            std::memcpy(into, chars, length * sizeof(char16_t));
            return {length * sizeof(char16_t), true};
        });
        return;
    }
    appendPoint(x, y, length, [&](char* into) -> LabelBytes {
        for (std::size_t i = 0; i < length; ++i)
            into[i] = static_cast<char>(chars[i]);
        return {length, false};
    });
}

void LineSeries::append(double x, double y, QLatin1StringView label)
{
    const std::size_t length = std::min(static_cast<std::size_t>(label.size()), MaxLabelLength);
    appendPoint(x, y, length, [&](char* into) -> LabelBytes {
        std::memcpy(into, label.data(), length);
        return {length, false};
    });
}

template<typename WriteLabel>
void LineSeries::appendPoint(double x, double y, std::size_t labelRoom, WriteLabel writeLabel)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        throw ChartError("A chart point must have finite X and Y values");
    // X never decreases, so the largest X is the last one.
    const std::size_t index = count();
    if (index != 0 && x < m_xRange.max)
        throw ChartError("Chart points must be added in ascending X order");
    const bool xStaysIndex = m_xIsIndex && x == static_cast<double>(index);
    const bool labelBlockStarts = index % LabelBlockSize == 0;
    static_assert(SummaryBlockSize == BlockSize && LineSeries::LabelBlockSize == ::LabelBlockSize);

    // Room first in every array, then the writes, which cannot fail: a failed allocation leaves
    // the arrays in step and the series as it was. The first X that is not its index brings the
    // X of every earlier point into the array.
    m_labelBytes.reserveForAppending(labelRoom);
    m_labelEnd.reserveForAppending(1);
    if (labelBlockStarts)
        m_labelBlockStart.reserveForAppending(1);
    if (!xStaysIndex)
        m_x.reserveForAppending(m_xIsIndex ? index + 1 : 1);
    m_y.reserveForAppending(1);
    makeRoomInSummaries(index);

    if (labelBlockStarts)
        m_labelBlockStart.push_back(m_labelBytes.size());
    // Nothing is written for an empty label, whose bytes may not exist.
    const LabelBytes label = labelRoom == 0 ? LabelBytes{0, false} : writeLabel(m_labelBytes.end());
    m_labelBytes.appendUninitialised(label.count);
    const std::size_t endInBlock = m_labelBytes.size() - m_labelBlockStart.back();
    m_labelEnd.push_back(static_cast<std::uint32_t>(endInBlock) | (label.wide ? WideLabel : 0));
    if (!xStaysIndex) {
        for (std::size_t i = m_x.size(); i < index; ++i)
            m_x.push_back(static_cast<double>(i));
        m_x.push_back(x);
        m_xIsIndex = false;
    }
    m_y.push_back(y);

    if (index == 0) {
        m_xRange = {x, x};
        m_yRange = {y, y};
    } else {
        m_xRange.max = x;
        m_yRange.min = std::min(m_yRange.min, y);
        m_yRange.max = std::max(m_yRange.max, y);
    }
    addToSummaries(index);
    askForRepaint();
}

void LineSeries::reserve(std::size_t points, std::size_t labelBytes)
{
    const std::size_t total = count() + points;
    m_labelBytes.reserve(m_labelBytes.size() + labelBytes);
    m_labelEnd.reserve(total);
    m_labelBlockStart.reserve(total / LabelBlockSize + 1);
    if (!m_xIsIndex)
        m_x.reserve(total);
    m_y.reserve(total);
    // Each level of min/max blocks summarises a sixteenth of the level below.
    std::size_t levels = 0;
    for (std::size_t blocks = total / BlockSize; blocks != 0; blocks /= BlockSize)
        ++levels;
    if (levels > m_blocks.size())
        m_blocks.reserve(levels);
    std::size_t blocks = total / BlockSize;
    for (std::size_t level = 0; level < m_blocks.size(); ++level, blocks /= BlockSize)
        m_blocks[level].reserve(blocks);
}

void LineSeries::BulkPart::append(double y, QStringView label)
{
    const std::size_t length = std::min(static_cast<std::size_t>(label.size()), MaxLabelLength);
    const QStringView kept = label.first(static_cast<qsizetype>(length));
    const bool latin1 = QtPrivate::isLatin1(kept);
    char* const into = startPoint(latin1 ? length : length * sizeof(char16_t));
    if (latin1) {
        for (std::size_t i = 0; i < length; ++i)
            into[i] = static_cast<char>(kept[static_cast<qsizetype>(i)].unicode());
        endPoint(y, length, false);
        return;
    }
    std::memcpy(into, kept.utf16(), length * sizeof(char16_t));
    endPoint(y, length * sizeof(char16_t), true);
}

std::vector<LineSeries::BulkPart> LineSeries::startBulk(std::span<const BulkPartSize> parts)
{
    static_assert(WideLabelBit == WideLabel);
    const std::size_t first = count();
    std::size_t points = 0;
    std::size_t labelBytes = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        points += parts[i].points;
        labelBytes += parts[i].labelBytes;
        if (i + 1 < parts.size() && (first + points) % BulkAlignment != 0)
            throw std::invalid_argument("A part of a bulk append must end where a label block ends");
    }
    // Room in every array first, then their sizes, which cannot fail: the parts write into them.
    reserve(points, labelBytes);
    const std::size_t labelBase = m_labelBytes.size();
    const std::size_t blocksBefore = (first + LabelBlockSize - 1) / LabelBlockSize;
    const std::size_t blocksAfter = (first + points + LabelBlockSize - 1) / LabelBlockSize;
    m_y.appendUninitialised(points);
    m_labelEnd.appendUninitialised(points);
    m_labelBlockStart.appendUninitialised(blocksAfter - blocksBefore);
    m_labelBytes.appendUninitialised(labelBytes);
    if (!m_xIsIndex)
        m_x.appendUninitialised(points);

    std::vector<BulkPart> writers(parts.size());
    std::size_t index = first;
    std::size_t labelOffset = labelBase;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        BulkPart& writer = writers[i];
        writer.m_labels = m_labelBytes.data();
        writer.m_labelEnds = m_labelEnd.data();
        writer.m_blockStarts = m_labelBlockStart.data();
        writer.m_ys = m_y.data();
        writer.m_xs = m_xIsIndex ? nullptr : m_x.data();
        writer.m_first = writer.m_next = index;
        writer.m_end = index + parts[i].points;
        writer.m_labelOffset = labelOffset;
        writer.m_labelEndOffset = labelOffset + parts[i].labelBytes;
        // A first part that continues a block adds to that block's labels.
        if (index % LabelBlockSize != 0)
            writer.m_blockStart = m_labelBlockStart[index / LabelBlockSize];
        index = writer.m_end;
        // Each later part starts a block of its own, which may start anywhere in the label bytes:
        // the bytes a part was given but did not use stay unused.
        labelOffset += parts[i].labelBytes;
    }
    return writers;
}

void LineSeries::finishBulk(std::span<const BulkPart> parts)
{
    if (parts.empty())
        return;
    const std::size_t first = parts.front().m_first;
    const std::size_t end = parts.back().m_end;
    for (const BulkPart& part : parts) {
        if (part.m_next != part.m_end) {
            takeBack(first);
            throw ChartError("A part of the chart's points was not written");
        }
    }
    m_labelBytes.truncate(parts.back().m_labelOffset);
    try {
        summariseUpTo(end);
    } catch (...) {
        takeBack(first);
        throw;
    }
    if (end == first)
        return;
    if (first == 0) {
        m_xRange = {0, 0};
        m_yRange = {INFINITY, -INFINITY};
    }
    m_xRange.max = static_cast<double>(end - 1);
    for (const BulkPart& part : parts) {
        m_yRange.min = std::min(m_yRange.min, part.m_yMin);
        m_yRange.max = std::max(m_yRange.max, part.m_yMax);
    }
    askForRepaint();
}

void LineSeries::takeBack(std::size_t count)
{
    m_y.truncate(count);
    m_labelEnd.truncate(count);
    if (!m_xIsIndex)
        m_x.truncate(count);
    m_labelBlockStart.truncate((count + LabelBlockSize - 1) / LabelBlockSize);
    m_labelBytes.truncate(count == 0 ? 0
                                     : m_labelBlockStart[(count - 1) / LabelBlockSize]
                                           + (m_labelEnd[count - 1] & ~WideLabel));
    std::size_t blocks = count;
    for (auto& level : m_blocks) {
        blocks /= BlockSize;
        level.truncate(blocks);
    }
    while (!m_blocks.empty() && m_blocks.back().empty())
        m_blocks.pop_back();
}

void LineSeries::clear()
{
    // Each array is swapped for an empty one, which holds no memory: the next append makes room in
    // every array again before it writes, and its X is 0 again.
    m_x = {};
    m_y = {};
    m_labelBytes = {};
    m_labelEnd = {};
    m_labelBlockStart = {};
    m_blocks = std::vector<HugePageArray<MinMax>>();
    m_xRange = {};
    m_yRange = {};
    m_xIsIndex = true;
    if (m_repaint) {
        m_repaintRequested = true;
        m_repaint();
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
        m_blocks[level].reserveForAppending(1);
    // A new level starts with one block; its room is made before the level joins the others.
    while (m_blocks.size() < levels) {
        HugePageArray<MinMax> level;
        level.reserve(1);
        m_blocks.push_back(std::move(level));
    }
}

void LineSeries::summariseUpTo(std::size_t end)
{
    // Room in every level first, each to its final size, then the summaries level by level.
    std::size_t levels = 0;
    for (std::size_t blocks = end / BlockSize; blocks != 0; blocks /= BlockSize)
        ++levels;
    m_blocks.reserve(levels);
    for (std::size_t level = 0, blocks = end / BlockSize; level < levels; ++level, blocks /= BlockSize) {
        if (level == m_blocks.size())
            m_blocks.emplace_back();
        m_blocks[level].reserve(blocks);
    }
    for (std::size_t level = 0, blocks = end / BlockSize; level < levels; ++level, blocks /= BlockSize) {
        HugePageArray<MinMax>& summaries = m_blocks[level];
        for (std::size_t block = summaries.size(); block < blocks; ++block) {
            const auto [min, max] = blockSummary(level, block);
            summaries.push_back({min, max});
        }
    }
}

void LineSeries::addToSummaries(std::size_t index)
{
    // Each completed block of 16 points is summarised; each level above completes in turn.
    std::size_t level = 0;
    std::size_t end = index + 1;  // Points or blocks of the level below, all complete.
    while (end % BlockSize == 0) {
        const auto [min, max] = blockSummary(level, end / BlockSize - 1);
        m_blocks[level].push_back({min, max});
        end = m_blocks[level].size();
        ++level;
    }
}

std::pair<double, double> LineSeries::blockSummary(std::size_t level, std::size_t block) const
{
    std::pair<double, double> summary{INFINITY, -INFINITY};
    for (std::size_t i = block * BlockSize; i < (block + 1) * BlockSize; ++i) {
        if (level == 0)
            widen(summary, {m_y[i], m_y[i]});
        else
            widen(summary, m_blocks[level - 1][i]);
    }
    return summary;
}

void LineSeries::askForRepaint()
{
    // One request until the next paint: asking a million times costs the load a sixth of its time.
    if (m_repaint && !m_repaintRequested) {
        m_repaintRequested = true;
        m_repaint();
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
    const std::size_t blockFirst = index & ~(LabelBlockSize - 1);
    const std::size_t start = index == blockFirst ? 0 : (m_labelEnd[index - 1] & ~WideLabel);
    const std::uint32_t end = m_labelEnd[index];
    const char* const bytes = m_labelBytes.data() + m_labelBlockStart[index >> LabelBlockShift] + start;
    const std::size_t byteCount = (end & ~WideLabel) - start;
    if (!(end & WideLabel))
        return QString::fromLatin1(bytes, static_cast<qsizetype>(byteCount));
    // The bytes need not be aligned for char16_t, so they are copied rather than viewed.
    QString text(static_cast<qsizetype>(byteCount / sizeof(char16_t)), Qt::Uninitialized);
    std::memcpy(text.data(), bytes, byteCount);
    return text;
}
