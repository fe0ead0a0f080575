#pragma once

#include "memory/HugePageArray.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

// The min/max summaries of a series' Ys, so that the smallest and largest Y of any span of points
// is found in time logarithmic in the span: a pixel column of a million points costs no more than
// one of ten. Level k holds the min and max of each complete block of 16^(k+1) points; a block is
// summarised once its last point is there. The Ys themselves stay the series' own and are passed
// in, and a summarised block's Ys must not change until the tree is cut back before it.
class YMinMaxTree {
public:
    static constexpr std::size_t BlockShift = 4;
    static constexpr std::size_t BlockSize = std::size_t(1) << BlockShift;

    // The smallest and largest of ys[first..last-1] (first < last <= every Y summarised or not).
    std::pair<double, double> yMinMax(std::span<const double> ys, std::size_t first, std::size_t last) const;

    // Makes room for the summaries that point `index` completes, so that add(ys, index) cannot
    // fail. Throws std::bad_alloc, changing no summary. Inline, as add(), because a point appended
    // alone runs both, and fifteen points in sixteen complete no block.
    void makeRoomFor(std::size_t index)
    {
        // The levels that point `index` completes a block of, as add() will walk them.
        std::size_t levels = 0;
        for (std::size_t end = index + 1; end % BlockSize == 0; end /= BlockSize)
            ++levels;
        if (levels > m_levels.size())
            m_levels.reserve(levels);
        for (std::size_t level = 0; level < std::min(levels, m_levels.size()); ++level)
            m_levels[level].reserveForAppending(1);
        // A new level starts with one block; its room is made before the level joins the others.
        while (m_levels.size() < levels) {
            HugePageArray<MinMax> level;
            level.reserve(1);
            m_levels.push_back(std::move(level));
        }
    }
    // Summarises the blocks that point `index`, the last of `ys`, completes.
    void add(std::span<const double> ys, std::size_t index)
    {
        // Each completed block of 16 points is summarised; each level above completes in turn.
        std::size_t level = 0;
        std::size_t end = index + 1;  // Points or blocks of the level below, all complete.
        while (end % BlockSize == 0) {
            const auto [min, max] = blockSummary(ys, level, end / BlockSize - 1);
            m_levels[level].push_back({min, max});
            end = m_levels[level].size();
            ++level;
        }
    }
    // Makes room for the summaries of `total` points, as a series that grows to them needs.
    void reserve(std::size_t total);
    // Summarises every block that the first `end` Ys complete and that is not yet summarised.
    // Throws std::bad_alloc when there is no memory, leaving empty levels behind.
    void summariseUpTo(std::span<const double> ys, std::size_t end);
    // Keeps only the summaries of blocks within the first `count` points; the memory stays.
    void truncate(std::size_t count);

private:
    // The smallest and largest Y of block `block` of level `level`: of its 16 points on level 0, of
    // its 16 blocks of the level below above it. The block must be complete.
    std::pair<double, double> blockSummary(std::span<const double> ys, std::size_t level, std::size_t block) const;

    struct MinMax {
        double min;
        double max;
    };
    // Huge pages for millions of points, as the Ys have.
    std::vector<HugePageArray<MinMax>> m_levels;
};
