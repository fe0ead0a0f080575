/*
 * Reads a statistics file through LoadReducedFile and takes over its working lines. It then walks
 * every line index and asks the reduced file for that line's figure. Each line with a figure
 * counts as a point; when all points are kept, the point stores its figure and where the line's
 * text lies in the working lines. FinishLoad then builds the summary texts from the same lines and
 * figures.
 */
#include "bench/logic/LoadLikeTheWindow.h"

#include "logic/StatisticsLoad.h"

LoadResult loadLikeTheWindow(const std::filesystem::path& file, char decimalSeparator, KeepPoints keep, LineDays days)
{
    ReducedFile reduced = LoadReducedFile(file, decimalSeparator, 0, days);
    LoadResult result;
    result.lines = std::move(reduced.lines);
    if (keep == KeepPoints::All) {
        // At most one point a line. The reservation is address space only: pages are handed out
        // as points are written.
        result.points.reserve(result.lines.count());
    }
    // Offsets are measured from the start of the whole text, so a point holds two 32-bit numbers
    // instead of a view, and LoadResult::label() rebuilds the view from them.
    const char* const text = result.lines.text().data();
    for (std::size_t index = 0; index < result.lines.count(); ++index) {
        const std::optional<double> figure = reduced.figure(index);
        if (!figure)
            continue;
        // Counted in both modes, so CountOnly still reports how many points there are.
        ++result.pointCount;
        if (keep == KeepPoints::All) {
            const std::string_view figureText = result.lines.line(index);
            result.points.push_back({*figure, static_cast<std::uint32_t>(figureText.data() - text),
                                     static_cast<std::uint32_t>(figureText.size())});
        }
    }
    result.texts = FinishLoad(result.lines, reduced.figures, decimalSeparator).texts;
    return result;
}
