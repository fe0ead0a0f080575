#include "chart/LineSeries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>

namespace {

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

// Whether every character of `text` lies in Latin-1, so that its label takes a byte a character.
bool IsLatin1(QStringView text)
{
    char16_t bits = 0;
    for (const QChar c : text)
        bits |= c.unicode();
    return bits < 0x100;
}

// How a label given as UTF-16 text is kept: a byte a character where every character lies in
// Latin-1, else as it is.
struct KeptText {
    QStringView text;  // At most MaxLabelLength characters.
    std::size_t bytes;
    bool wide;
};

KeptText KeepText(QStringView text)
{
    const QStringView kept = text.first(std::min(text.size(), static_cast<qsizetype>(LineSeries::MaxLabelLength)));
    const std::size_t length = static_cast<std::size_t>(kept.size());
    const bool wide = !IsLatin1(kept);
    return {kept, wide ? length * sizeof(char16_t) : length, wide};
}

void WriteKeptText(char* into, const KeptText& kept)
{
    if (kept.wide) {
        std::memcpy(into, kept.text.utf16(), kept.bytes);
        return;
    }
    for (std::size_t i = 0; i < kept.bytes; ++i)
        into[i] = static_cast<char>(kept.text[static_cast<qsizetype>(i)].unicode());
}

}  // namespace

void LineSeries::append(double x, double y, QStringView label, DayNumber day)
{
    beforeChange();
    const KeptText kept = KeepText(label);
    appendPoint(x, y, day, kept.bytes, [&](char* into) -> LabelBytes {
        WriteKeptText(into, kept);
        return {kept.bytes, kept.wide};
    });
}

template<typename WriteLabel>
void LineSeries::appendPoint(double x, double y, DayNumber day, std::size_t labelRoom, WriteLabel writeLabel)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        throw ChartError("A chart point must have finite X and Y values");
    // X never decreases, so the largest X is the last one.
    const std::size_t index = count();
    if (index != 0 && x < m_xRange.max)
        throw ChartError("Chart points must be added in ascending X order");
    const bool xStaysIndex = m_xIsIndex && x == static_cast<double>(index);
    const bool labelBlockStarts = index % LabelBlockSize == 0;
    const bool keepsDay = day != NoDay || !m_day.empty();

    // Room first in every array, then the writes, which cannot fail: a failed allocation leaves
    // the arrays in step and the series as it was. The first X that is not its index brings the
    // X of every earlier point into the array, and the first day a NoDay for every earlier point.
    m_labelBytes.reserveForAppending(labelRoom);
    m_labelEnd.reserveForAppending(1);
    if (labelBlockStarts)
        m_labelBlockStart.reserveForAppending(1);
    if (!xStaysIndex)
        m_x.reserveForAppending(m_xIsIndex ? index + 1 : 1);
    m_y.reserveForAppending(1);
    if (keepsDay)
        m_day.reserveForAppending(m_day.empty() ? index + 1 : 1);
    makeRoomInSummaries(index);

    if (labelBlockStarts)
        m_labelBlockStart.push_back(m_labelBytes.size());
    // Nothing is written for an empty label, whose bytes may not exist.
    const LabelBytes label = labelRoom == 0 ? LabelBytes{0, false} : writeLabel(m_labelBytes.end());
    m_labelBytes.appendUninitialised(label.count);
    const std::size_t endInBlock = m_labelBytes.size() - m_labelBlockStart.back();
    m_labelEnd.push_back(static_cast<std::uint32_t>(endInBlock) | (label.wide ? WideLabelBit : 0));
    if (!xStaysIndex) {
        for (std::size_t i = m_x.size(); i < index; ++i)
            m_x.push_back(static_cast<double>(i));
        m_x.push_back(x);
        m_xIsIndex = false;
    }
    m_y.push_back(y);
    if (keepsDay) {
        while (m_day.size() < index)
            m_day.push_back(NoDay);
        m_day.push_back(day);
    }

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
    // Room for exactly these points in a series that has none (a load's, which may be millions),
    // else geometrically, as appending point by point grows: a followed file brings a few points
    // many times a second, and room made to the point each time would move the small arrays,
    // which live on the heap, on every append.
    const std::size_t total = count() + points;
    m_labelBytes.reserveForAppending(labelBytes);
    m_labelEnd.reserveForAppending(points);
    m_labelBlockStart.reserveForAppending(total / LabelBlockSize + 1 - m_labelBlockStart.size());
    if (!m_xIsIndex)
        m_x.reserveForAppending(total - m_x.size());
    m_y.reserveForAppending(points);
    if (!m_day.empty())
        m_day.reserveForAppending(total - m_day.size());
    // Each level of min/max blocks summarises a sixteenth of the level below.
    std::size_t levels = 0;
    for (std::size_t blocks = total / SummaryBlockSize; blocks != 0; blocks /= SummaryBlockSize)
        ++levels;
    if (levels > m_blocks.size())
        m_blocks.reserve(levels);
    std::size_t blocks = total / SummaryBlockSize;
    for (std::size_t level = 0; level < m_blocks.size(); ++level, blocks /= SummaryBlockSize)
        m_blocks[level].reserveForAppending(blocks - std::min(blocks, m_blocks[level].size()));
}

void LineSeries::BulkPart::writeText(double y, QStringView text)
{
    const KeptText kept = KeepText(text);
    WriteKeptText(startPoint(kept.bytes), kept);
    endPoint(y, kept.bytes, kept.wide);
}

void LineSeries::appendBulk(std::span<const double> ys, std::span<const DayNumber> days, std::size_t twoThreadPoints,
                            const std::function<std::size_t(std::size_t, std::size_t)>& textBytes,
                            const std::function<void(BulkPart&, QString&)>& write)
{
    beforeChange();
    // Once an X has left its index, count() is no longer the next X, and writing the Xs of the
    // points would cost the bulk append the array it saves.
    if (!m_xIsIndex)
        throw ChartError("Points can be added in bulk only while every X is its point's index");
    if (!days.empty() && days.size() != ys.size())
        throw ChartError("A bulk append must have a day for every item or none");
    const auto hasPoint = [](double y) { return std::isfinite(y); };
    const std::size_t first = count();
    const std::size_t points = static_cast<std::size_t>(std::count_if(ys.begin(), ys.end(), hasPoint));
    if (points == 0)
        return;
    const std::size_t end = first + points;

    // Two parts meet where a label block ends near the middle, so that each starts blocks of its
    // own; a bulk append that has no block end inside it, or too few points, is one part.
    std::size_t split = end;
    if (points >= twoThreadPoints) {
        const std::size_t middle = (first + points / 2 + LabelBlockSize / 2) / LabelBlockSize * LabelBlockSize;
        if (middle > first && middle < end)
            split = middle;
    }
    std::size_t splitItem = ys.size();
    if (split != end) {
        splitItem = 0;
        for (std::size_t seen = first; seen < split; ++splitItem)
            seen += hasPoint(ys[splitItem]);
    }
    // A label is at most two bytes for each byte of its source's.
    const std::size_t firstPartBytes = 2 * textBytes(0, splitItem);
    const std::size_t labelBytes = firstPartBytes + (split == end ? 0 : 2 * textBytes(splitItem, ys.size()));

    // Room in every array first, then their sizes, which cannot fail: the parts write into them.
    // The first days bring a NoDay for every earlier point.
    const bool keepsDays = !days.empty() || !m_day.empty();
    const bool daysWereKept = !m_day.empty();
    if (keepsDays)
        m_day.reserveForAppending(end - m_day.size());
    reserve(points, labelBytes);
    const std::size_t labelBase = m_labelBytes.size();
    m_y.appendUninitialised(points);
    if (keepsDays) {
        while (m_day.size() < first)
            m_day.push_back(NoDay);
        m_day.appendUninitialised(points);
    }
    m_labelEnd.appendUninitialised(points);
    m_labelBlockStart.appendUninitialised((end + LabelBlockSize - 1) / LabelBlockSize
                                          - (first + LabelBlockSize - 1) / LabelBlockSize);
    m_labelBytes.appendUninitialised(labelBytes);

    BulkPart parts[2];
    const std::size_t partCount = split == end ? 1 : 2;
    for (std::size_t i = 0; i < partCount; ++i) {
        BulkPart& part = parts[i];
        part.m_labels = m_labelBytes.data();
        part.m_labelEnds = m_labelEnd.data();
        part.m_blockStarts = m_labelBlockStart.data();
        part.m_ys = m_y.data();
        part.m_days = keepsDays ? m_day.data() : nullptr;
        part.m_firstItem = i == 0 ? 0 : splitItem;
        part.m_endItem = i == 0 ? splitItem : ys.size();
        part.m_next = i == 0 ? first : split;
        part.m_end = i == 0 ? split : end;
        // The second part starts in the label bytes where the room of the first ends; the bytes the
        // first was given but did not use stay unused.
        part.m_labelOffset = i == 0 ? labelBase : labelBase + firstPartBytes;
        part.m_labelEndOffset = i == 0 ? labelBase + firstPartBytes : labelBase + labelBytes;
        // A first part that continues a block adds to that block's labels.
        if (part.m_next % LabelBlockSize != 0)
            part.m_blockStart = m_labelBlockStart[part.m_next / LabelBlockSize];
    }
    std::exception_ptr failures[2];
    const auto writePart = [&](std::size_t i) {
        // The part is written on this thread's stack, where nothing another thread writes shares
        // its cache line, and handed back at the end.
        BulkPart part = parts[i];
        try {
            QString scratch;
            write(part, scratch);
        } catch (...) {
            failures[i] = std::current_exception();
        }
        parts[i] = part;
    };
    {
        std::jthread second;
        if (partCount == 2) {
            try {
                second = std::jthread(writePart, 1);
            } catch (...) {
                // No second thread to be had: this one writes both parts.
                writePart(1);
            }
        }
        writePart(0);
    }

    for (std::size_t i = 0; i < partCount; ++i) {
        if (failures[i]) {
            takeBack(first, daysWereKept);
            std::rethrow_exception(failures[i]);
        }
        if (parts[i].m_next != parts[i].m_end) {
            takeBack(first, daysWereKept);
            throw ChartError("A part of the chart's points was not written");
        }
    }
    m_labelBytes.truncate(parts[partCount - 1].m_labelOffset);
    try {
        summariseUpTo(end);
    } catch (...) {
        takeBack(first, daysWereKept);
        throw;
    }
    if (first == 0) {
        m_xRange = {0, 0};
        m_yRange = {INFINITY, -INFINITY};
    }
    m_xRange.max = static_cast<double>(end - 1);
    for (std::size_t i = 0; i < partCount; ++i) {
        m_yRange.min = std::min(m_yRange.min, parts[i].m_yMin);
        m_yRange.max = std::max(m_yRange.max, parts[i].m_yMax);
    }
    askForRepaint();
}

void LineSeries::takeBack(std::size_t count, bool daysWereKept)
{
    m_y.truncate(count);
    m_day.truncate(daysWereKept ? count : 0);
    m_labelEnd.truncate(count);
    if (!m_xIsIndex)
        m_x.truncate(count);
    m_labelBlockStart.truncate((count + LabelBlockSize - 1) / LabelBlockSize);
    m_labelBytes.truncate(count == 0 ? 0
                                     : m_labelBlockStart[(count - 1) / LabelBlockSize]
                                           + (m_labelEnd[count - 1] & ~WideLabelBit));
    std::size_t blocks = count;
    for (auto& level : m_blocks) {
        blocks /= SummaryBlockSize;
        level.truncate(blocks);
    }
    while (!m_blocks.empty() && m_blocks.back().empty())
        m_blocks.pop_back();
}

void LineSeries::truncate(std::size_t count)
{
    if (count >= this->count())
        return;
    if (count == 0) {
        clear();
        return;
    }
    beforeChange();
    takeBack(count, true);
    ++m_clearCount;
    // X never decreases, and the summaries give the Y range of what is left.
    m_xRange = {x(0), x(count - 1)};
    const auto [yMin, yMax] = yMinMax(0, count);
    m_yRange = {yMin, yMax};
    if (m_repaint) {
        m_repaintRequested = true;
        m_repaint();
    }
}

void LineSeries::clear()
{
    beforeChange();
    // Each array is swapped for an empty one, which holds no memory: the next append makes room in
    // every array again before it writes, and its X is 0 again.
    m_x = {};
    m_y = {};
    m_day = {};
    m_labelBytes = {};
    m_labelEnd = {};
    m_labelBlockStart = {};
    m_blocks = std::vector<HugePageArray<MinMax>>();
    m_xRange = {};
    m_yRange = {};
    m_xIsIndex = true;
    ++m_clearCount;
    if (m_repaint) {
        m_repaintRequested = true;
        m_repaint();
    }
}

void LineSeries::makeRoomInSummaries(std::size_t index)
{
    // The levels that point `index` completes a block of, as addToSummaries() will walk them.
    std::size_t levels = 0;
    for (std::size_t end = index + 1; end % SummaryBlockSize == 0; end /= SummaryBlockSize)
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
    for (std::size_t blocks = end / SummaryBlockSize; blocks != 0; blocks /= SummaryBlockSize)
        ++levels;
    m_blocks.reserve(levels);
    for (std::size_t level = 0, blocks = end / SummaryBlockSize; level < levels; ++level, blocks /= SummaryBlockSize) {
        if (level == m_blocks.size())
            m_blocks.emplace_back();
        m_blocks[level].reserve(blocks);
    }
    for (std::size_t level = 0, blocks = end / SummaryBlockSize; level < levels; ++level, blocks /= SummaryBlockSize) {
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
    while (end % SummaryBlockSize == 0) {
        const auto [min, max] = blockSummary(level, end / SummaryBlockSize - 1);
        m_blocks[level].push_back({min, max});
        end = m_blocks[level].size();
        ++level;
    }
}

std::pair<double, double> LineSeries::blockSummary(std::size_t level, std::size_t block) const
{
    std::pair<double, double> summary{INFINITY, -INFINITY};
    for (std::size_t i = block * SummaryBlockSize; i < (block + 1) * SummaryBlockSize; ++i) {
        if (level == 0)
            widen(summary, {m_y[i], m_y[i]});
        else
            widen(summary, m_blocks[level - 1][i]);
    }
    return summary;
}

void LineSeries::askForRepaint()
{
    // One request until the next paint: asking once a point would cost a large load much of its time.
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
    while (lo < hi && lo % SummaryBlockSize != 0)
        widen(result, {m_y[lo], m_y[lo]}), ++lo;
    while (hi > lo && hi % SummaryBlockSize != 0)
        --hi, widen(result, {m_y[hi], m_y[hi]});
    lo >>= SummaryBlockShift;
    hi >>= SummaryBlockShift;
    // Whole blocks only; a block inside [first, last) is complete, so it is summarised.
    for (std::size_t level = 0; lo < hi; ++level) {
        const auto& blocks = m_blocks[level];
        const bool lastLevel = level + 1 >= m_blocks.size();
        while (lo < hi && (lastLevel || lo % SummaryBlockSize != 0))
            widen(result, blocks[lo++]);
        while (hi > lo && hi % SummaryBlockSize != 0)
            widen(result, blocks[--hi]);
        lo >>= SummaryBlockShift;
        hi >>= SummaryBlockShift;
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
    const std::size_t start = index == blockFirst ? 0 : (m_labelEnd[index - 1] & ~WideLabelBit);
    const std::uint32_t end = m_labelEnd[index];
    const char* const bytes = m_labelBytes.data() + m_labelBlockStart[index >> LabelBlockShift] + start;
    const std::size_t byteCount = (end & ~WideLabelBit) - start;
    if (!(end & WideLabelBit))
        return QString::fromLatin1(bytes, static_cast<qsizetype>(byteCount));
    // The bytes need not be aligned for char16_t, so they are copied rather than viewed.
    QString text(static_cast<qsizetype>(byteCount / sizeof(char16_t)), Qt::Uninitialized);
    std::memcpy(text.data(), bytes, byteCount);
    return text;
}
