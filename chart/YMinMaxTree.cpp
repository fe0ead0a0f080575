/*
 * Builds and queries the min/max summary levels of a series' Ys. blockSummary reads 16 Ys for
 * level 0, or 16 blocks of the level below for higher levels. So levels are filled bottom-up, and
 * add and summariseUpTo keep that order. yMinMax reads single Ys up to block boundaries, then
 * blocks of ever higher levels. reserve and summariseUpTo make room before writing, and truncate
 * cuts each level back to its complete blocks.
 */
#include "chart/YMinMaxTree.h"

#include <algorithm>
#include <cmath>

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

}  // namespace

void YMinMaxTree::reserve(std::size_t total)
{
    // Each level of min/max blocks summarises a sixteenth of the level below.
    std::size_t levels = 0;
    // For 300 points: 300 / 16 = 18 blocks on level 0, then 1 on level 1, then 0, so two levels.
    for (std::size_t blocks = total / BlockSize; blocks != 0; blocks /= BlockSize)
        ++levels;
    if (levels > m_levels.size())
        m_levels.reserve(levels);
    std::size_t blocks = total / BlockSize;
    for (std::size_t level = 0; level < m_levels.size(); ++level, blocks /= BlockSize)
        m_levels[level].reserveForAppending(blocks - std::min(blocks, m_levels[level].size()));
}

void YMinMaxTree::summariseUpTo(std::span<const double> ys, std::size_t end)
{
    // Room in every level first, each to its final size, then the summaries level by level.
    std::size_t levels = 0;
    for (std::size_t blocks = end / BlockSize; blocks != 0; blocks /= BlockSize)
        ++levels;
    m_levels.reserve(levels);
    for (std::size_t level = 0, blocks = end / BlockSize; level < levels; ++level, blocks /= BlockSize) {
        if (level == m_levels.size())
            m_levels.emplace_back();
        m_levels[level].reserve(blocks);
    }
    for (std::size_t level = 0, blocks = end / BlockSize; level < levels; ++level, blocks /= BlockSize) {
        HugePageArray<MinMax>& summaries = m_levels[level];
        // Blocks already summarised are skipped. Levels are handled in order because each one
        // reads the level below it.
        for (std::size_t block = summaries.size(); block < blocks; ++block) {
            const auto [min, max] = blockSummary(ys, level, block);
            summaries.push_back({min, max});
        }
    }
}

void YMinMaxTree::truncate(std::size_t count)
{
    // For count 300, level 0 keeps 18 blocks, level 1 keeps 1 and any higher level keeps none;
    // trailing empty levels are then dropped.
    std::size_t blocks = count;
    for (auto& level : m_levels) {
        blocks /= BlockSize;
        level.truncate(blocks);
    }
    while (!m_levels.empty() && m_levels.back().empty())
        m_levels.pop_back();
}

std::pair<double, double> YMinMaxTree::blockSummary(std::span<const double> ys, std::size_t level, std::size_t block) const
{
    std::pair<double, double> summary{INFINITY, -INFINITY};
    for (std::size_t i = block * BlockSize; i < (block + 1) * BlockSize; ++i) {
        if (level == 0)
            widen(summary, {ys[i], ys[i]});
        else
            widen(summary, m_levels[level - 1][i]);
    }
    return summary;
}

std::pair<double, double> YMinMaxTree::yMinMax(std::span<const double> ys, std::size_t first, std::size_t last) const
{
    // When first == last, nothing is widened and the result stays {inf, -inf}.
    std::pair<double, double> result{INFINITY, -INFINITY};
    std::size_t lo = first;
    std::size_t hi = last;
    // For [5, 40), Ys 5 to 15 and 39 down to 32 are read singly. The rest becomes block 1 of level
    // 0, which covers 16 to 31.
    while (lo < hi && lo % BlockSize != 0)
        widen(result, {ys[lo], ys[lo]}), ++lo;
    while (hi > lo && hi % BlockSize != 0)
        --hi, widen(result, {ys[hi], ys[hi]});
    lo >>= BlockShift;
    hi >>= BlockShift;
    // Whole blocks only; a block inside [first, last) is complete, so it is summarised.
    for (std::size_t level = 0; lo < hi; ++level) {
        const auto& blocks = m_levels[level];
        const bool lastLevel = level + 1 >= m_levels.size();
        // The top level has no summaries above it, so every remaining block there is read one by
        // one.
        while (lo < hi && (lastLevel || lo % BlockSize != 0))
            widen(result, blocks[lo++]);
        while (hi > lo && hi % BlockSize != 0)
            widen(result, blocks[--hi]);
        lo >>= BlockShift;
        hi >>= BlockShift;
    }
    return result;
}
