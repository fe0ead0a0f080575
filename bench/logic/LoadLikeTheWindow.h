#pragma once

#include "logic/EarningsSummary.h"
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

enum class LoadPath {
    // RunWholeLoadOfFile(): read, reduced and the figures read on two threads for a large file.
    WholeLoad,
    // The window's own steps, one line after the other on one thread (StatisticsLoad).
    WindowSteps,
};

enum class KeepPoints {
    All,
    // Only their number: a summary needs no more, and keeping them costs 16 bytes of fresh memory a line.
    CountOnly,
};

// Runs the load's steps on a statistics file without a window or a chart, keeping every point the
// window would add (or only counting them); both paths give the same lines, points and texts.
// Throws StatisticsError with the text the window would show.
LoadResult loadLikeTheWindow(const std::filesystem::path& file, char decimalSeparator,
                             LoadPath path = LoadPath::WholeLoad, KeepPoints keep = KeepPoints::All);
