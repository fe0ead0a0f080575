#include "bench/logic/LoadLikeTheWindow.h"

#include "logic/StatisticsLoad.h"
#include "logic/WorkingLines.h"

LoadResult loadLikeTheWindow(const std::filesystem::path& file, char decimalSeparator)
{
    LoadResult result;
    StatisticsLoad load(result.lines, file, decimalSeparator);
    // At most one point a line. The reservation is address space only: pages are handed out as
    // points are written.
    result.points.reserve(load.lineCount());
    result.texts = RunWholeLoad(load, [&](double figure, std::string_view figureText) {
                       const auto offset = static_cast<std::uint32_t>(figureText.data() - result.lines.text().data());
                       result.points.push_back({figure, offset, static_cast<std::uint32_t>(figureText.size())});
                   }).texts;
    return result;
}
