#pragma once

#include "logic/EarningsSummary.h"
#include "logic/WorkingLines.h"
#include "memory/HugePageArray.h"

#include <filesystem>
#include <string_view>

// One point as the window would append it: its position, its figure and its label (the figure
// text, Windows-1251, as it stands in the load's working lines).
struct LoadedPoint {
    double x = 0;
    double y = 0;
    std::string_view label;
};

struct LoadResult {
    // The labels of the points lie in the lines' text, which stays in place when the result moves.
    WorkingLines lines;
    HugePageArray<LoadedPoint> points;
    SummaryLines texts;
};

// Runs the load's steps on a statistics file without a window or a chart, keeping every point the
// window would add. Throws StatisticsError with the text the window would show.
LoadResult loadLikeTheWindow(const std::filesystem::path& file, char decimalSeparator);
