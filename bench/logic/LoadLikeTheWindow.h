#pragma once

#include "logic/EarningsSummary.h"

#include <filesystem>
#include <string>
#include <vector>

// One point as the window would append it: its position, its figure and its label (the figure
// text, Windows-1251).
struct LoadedPoint {
    double x = 0;
    double y = 0;
    std::string label;
};

struct LoadResult {
    std::vector<LoadedPoint> points;
    SummaryLines texts;
};

// Loads a statistics file the way the window's load command does, without a window or a chart:
// load the working lines; for each line reduce it, read its figure for a point, read it again and
// add it to the running total; remove blank lines; summarise; word the summary. Throws
// StatisticsError with the text the window would show.
LoadResult loadLikeTheWindow(const std::filesystem::path& file, char decimalSeparator);
