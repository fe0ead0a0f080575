#pragma once

#include "logic/EarningsSummary.h"
#include "logic/StatisticsLoad.h"
#include "logic/WorkingLines.h"
#include "memory/HugePageArray.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

// One point as the window would append it: its figure and where its label (the figure text,
// Windows-1251) stands in the load's working lines. Its X is its index, as in the window.
struct LoadedPoint {
    double y = 0;
    std::uint32_t labelOffset = 0;
    std::uint32_t labelLength = 0;
};

struct LoadResult {
    WorkingLines lines;
    HugePageArray<LoadedPoint> points;  // Empty when only counted.
    std::size_t pointCount = 0;
    SummaryLines texts;

    std::string_view label(const LoadedPoint& point) const
    {
        return lines.text().substr(point.labelOffset, point.labelLength);
    }
};

enum class KeepPoints {
    All,
    // Only their number: a summary needs no more, and keeping them costs 16 bytes of fresh memory a line.
    CountOnly,
};

// Runs the window's load of a statistics file (LoadReducedFile(), then FinishLoad()) without a
// window or a chart, keeping every point the window would add (or only counting them), and reading
// the lines' days where `days` asks, as the window does. Throws StatisticsError with the text the
// window would show.
LoadResult loadLikeTheWindow(const std::filesystem::path& file, char decimalSeparator, KeepPoints keep = KeepPoints::All,
                             LineDays days = LineDays::Skip);
