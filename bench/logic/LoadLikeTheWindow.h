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

// Runs the load's steps on a statistics file without a window or a chart, keeping every point the
// window would add. Throws StatisticsError with the text the window would show.
LoadResult loadLikeTheWindow(const std::filesystem::path& file, char decimalSeparator);
