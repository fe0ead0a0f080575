#include "bench/logic/LoadLikeTheWindow.h"

#include "logic/StatisticsLoad.h"
#include "logic/WorkingLines.h"

LoadResult loadLikeTheWindow(const std::filesystem::path& file, char decimalSeparator)
{
    LoadResult result;
    WorkingLines lines;
    StatisticsLoad load(lines, file, decimalSeparator);
    // At most one point a line; reserving keeps a doubling of the vector out of the peak memory.
    result.points.reserve(load.lineCount());
    result.texts = RunWholeLoad(load, [&](double figure, std::string_view figureText) {
                       result.points.push_back({static_cast<double>(result.points.size()), figure, std::string(figureText)});
                   }).texts;
    return result;
}
