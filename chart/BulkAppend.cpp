#include "chart/BulkAppend.h"

#include <exception>
#include <thread>

BulkPlan PlanBulkAppend(std::span<const double> ys, std::size_t first, std::size_t twoThreadPoints,
                        const std::function<std::size_t(std::size_t, std::size_t)>& textBytes)
{
    constexpr std::size_t LabelBlockSize = SeriesLabels::LabelBlockSize;
    const auto hasPoint = [](double y) { return std::isfinite(y); };
    const std::size_t points = static_cast<std::size_t>(std::count_if(ys.begin(), ys.end(), hasPoint));
    const std::size_t end = first + points;
    BulkPlan plan{first, end, end, ys.size(), ys.size()};
    if (points == 0)
        return plan;

    // Two parts meet where a label block ends near the middle, so that each starts blocks of its
    // own; a bulk append that has no block end inside it, or too few points, is one part.
    if (points >= twoThreadPoints) {
        const std::size_t middle = (first + points / 2 + LabelBlockSize / 2) / LabelBlockSize * LabelBlockSize;
        if (middle > first && middle < end)
            plan.split = middle;
    }
    if (plan.split != end) {
        plan.splitItem = 0;
        for (std::size_t seen = first; seen < plan.split; ++plan.splitItem)
            seen += hasPoint(ys[plan.splitItem]);
    }
    // A label is at most two bytes for each byte of its source's.
    plan.firstPartBytes = 2 * textBytes(0, plan.splitItem);
    plan.labelBytes = plan.firstPartBytes + (plan.split == end ? 0 : 2 * textBytes(plan.splitItem, ys.size()));
    return plan;
}

BulkPart::BulkPart(const BulkPlan& plan, const BulkTarget& target, std::size_t part)
    : m_labels(target.labels)
    , m_labelEnds(target.labelEnds)
    , m_blockStarts(target.blockStarts)
    , m_ys(target.ys)
    , m_days(target.days)
    , m_firstItem(part == 0 ? 0 : plan.splitItem)
    , m_endItem(part == 0 ? plan.splitItem : plan.items)
    , m_next(part == 0 ? plan.first : plan.split)
    , m_end(part == 0 ? plan.split : plan.end)
    // The second part starts in the label bytes where the room of the first ends; the bytes the
    // first was given but did not use stay unused.
    , m_labelOffset(target.labelBase + (part == 0 ? 0 : plan.firstPartBytes))
    , m_labelEndOffset(target.labelBase + (part == 0 ? plan.firstPartBytes : plan.labelBytes))
{
    // A first part that continues a block adds to that block's labels.
    if (m_next % SeriesLabels::LabelBlockSize != 0)
        m_blockStart = m_blockStarts[m_next / SeriesLabels::LabelBlockSize];
}

void BulkPart::writeText(double y, QStringView text)
{
    const SeriesLabels::KeptText kept = SeriesLabels::KeepText(text);
    SeriesLabels::WriteKeptText(startPoint(kept.bytes), kept);
    endPoint(y, kept.bytes, kept.wide);
}

BulkWritten WriteBulkParts(const BulkPlan& plan, const BulkTarget& target,
                           const std::function<void(BulkPart&, QString&)>& write)
{
    const std::size_t partCount = plan.partCount();
    BulkPart parts[2];
    for (std::size_t i = 0; i < partCount; ++i)
        parts[i] = BulkPart(plan, target, i);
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

    BulkWritten written{parts[partCount - 1].m_labelOffset};
    for (std::size_t i = 0; i < partCount; ++i) {
        if (failures[i])
            std::rethrow_exception(failures[i]);
        if (parts[i].m_next != parts[i].m_end)
            throw ChartError("A part of the chart's points was not written");
        written.yMin = std::min(written.yMin, parts[i].m_yMin);
        written.yMax = std::max(written.yMax, parts[i].m_yMax);
    }
    return written;
}
