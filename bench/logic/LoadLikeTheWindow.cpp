#include "bench/logic/LoadLikeTheWindow.h"

#include "logic/StatisticsLoad.h"
#include "logic/WorkingLines.h"

LoadResult loadLikeTheWindow(const std::filesystem::path& file, char decimalSeparator, LoadPath path,
                             KeepPoints keep)
{
    LoadResult result;
    bool reserved = false;
    const auto onPoint = [&](double figure, std::string_view figureText) {
        ++result.pointCount;
        if (keep == KeepPoints::CountOnly)
            return;
        // At most one point a line. The reservation is address space only: pages are handed out
        // as points are written.
        if (!reserved) {
            result.points.reserve(result.lines.count());
            reserved = true;
        }
        const auto offset = static_cast<std::uint32_t>(figureText.data() - result.lines.text().data());
        result.points.push_back({figure, offset, static_cast<std::uint32_t>(figureText.size())});
    };
    if (path == LoadPath::WholeLoad) {
        result.texts = RunWholeLoadOfFile(result.lines, file, decimalSeparator, onPoint).texts;
    } else {
        StatisticsLoad load(result.lines, file, decimalSeparator);
        result.texts = RunWholeLoad(load, onPoint).texts;
    }
    return result;
}
