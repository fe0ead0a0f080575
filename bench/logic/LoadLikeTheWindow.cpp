#include "bench/logic/LoadLikeTheWindow.h"

#include "logic/Figures.h"
#include "logic/WorkingLines.h"

LoadResult loadLikeTheWindow(const std::filesystem::path& file, char decimalSeparator)
{
    LoadResult result;
    WorkingLines lines = LoadWorkingLines(file);
    const std::size_t count = lines.count();
    // At most one point a line; reserving keeps a doubling of the vector out of the peak memory.
    result.points.reserve(count);

    double runningTotal = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view figureText = lines.reduceLine(i, decimalSeparator);
        // The window reads the figure twice, once for the chart and once for the total, each in
        // its own guarded step; both reads are kept so that their cost is counted.
        if (const auto figure = ReadFigure(figureText, decimalSeparator))
            result.points.push_back({static_cast<double>(result.points.size()), *figure, std::string(figureText)});
        if (const auto figure = ReadFigure(figureText, decimalSeparator))
            runningTotal = AddFigure(runningTotal, *figure);
    }
    RemoveBlankLines(lines);
    result.texts = SummaryTexts(Summarise(runningTotal, lines), decimalSeparator);
    return result;
}
