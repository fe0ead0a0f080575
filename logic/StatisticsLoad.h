#pragma once

#include "logic/EarningsSummary.h"
#include "logic/WorkingLines.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

// One load of a statistics file, in the load's own steps: fill the working lines, then for every
// line reduce it to its figure text, take its figure for a point and for the running total, then
// remove the blank lines, summarise and word the summary. A line's figure is read once, when the
// line is reduced, and kept for the steps after it: reading the same text again gives the same
// value, so the point and the total are what two reads would give. The window drives these steps
// one line at a time between its own (the pause, the chart); RunWholeLoad() runs them all at once.
class StatisticsLoad {
public:
    // Replaces `lines` with the lines of `file`. Throws StatisticsError, leaving `lines` as they
    // were, when the file cannot be read.
    StatisticsLoad(WorkingLines& lines, const std::filesystem::path& file, char decimalSeparator);
    // Works on lines already held, for a load of text that did not come from a file.
    StatisticsLoad(WorkingLines& lines, char decimalSeparator);

    // The number of lines when the load began; the line steps run over 0 .. lineCount() - 1.
    std::size_t lineCount() const { return m_lineCount; }

    // The record rule on line `index`: its figure text replaces it and is returned. Its figure is
    // read and kept for the line; a failure to read it is left to the steps that need the figure.
    std::string_view reduceLine(std::size_t index);
    // The figure of line `index` as it now stands, or nothing when it is no number: the value kept
    // when the line was the last one reduced, read afresh otherwise.
    std::optional<double> readFigure(std::size_t index) const;
    // Adds the figure of line `index`, if any, to the running total.
    void addLineToTotal(std::size_t index);
    // For a load whose every line was reduced and its figure read ahead by LoadReducedFile(): the
    // running total becomes the sum of all their figures, in order, from 0.
    void addFiguresToTotal(const ReducedFile& reduced);
    double runningTotal() const { return m_runningTotal; }

    struct Outcome {
        EarningsSummary summary;
        SummaryLines texts;
    };
    // Removes the blank lines (a failure there is swallowed), then summarises the running total over
    // the lines left and words it. Throws StatisticsError when no line is left.
    Outcome finish();

private:
    WorkingLines& m_lines;
    char m_decimalSeparator;
    std::size_t m_lineCount;
    double m_runningTotal = 0;
    // The figure read when line m_keptIndex was reduced; no line when none is kept.
    static constexpr std::size_t NoLine = static_cast<std::size_t>(-1);
    std::size_t m_keptIndex = NoLine;
    std::optional<double> m_keptFigure;
};

// Runs the line steps of a load with no window between them. `onPoint(figure, figureText)` is
// called for every line whose figure reads, in file order, where the window would add a point.
template<typename OnPoint>
void RunLineSteps(StatisticsLoad& load, OnPoint&& onPoint)
{
    const std::size_t count = load.lineCount();
    for (std::size_t index = 0; index < count; ++index) {
        const std::string_view figureText = load.reduceLine(index);
        if (const std::optional<double> figure = load.readFigure(index))
            onPoint(*figure, figureText);
        load.addLineToTotal(index);
    }
}

// Runs every step of a load with no window between them, the closing step included.
template<typename OnPoint>
StatisticsLoad::Outcome RunWholeLoad(StatisticsLoad& load, OnPoint&& onPoint)
{
    RunLineSteps(load, onPoint);
    return load.finish();
}

// Runs every step of a load of `file` with no window between them, as StatisticsLoad and
// RunWholeLoad() would, with the same points, total and summary: the file is read and every line
// reduced and its figure read by LoadReducedFile() (on two threads for a large file), then, on the
// calling thread and in file order, `onPoint` is called for every figure, the figures are added to
// the running total, and the closing step runs. `lines` are replaced once the whole file has been
// read and reduced; when that fails they stay as they were.
template<typename OnPoint>
StatisticsLoad::Outcome RunWholeLoadOfFile(WorkingLines& lines, const std::filesystem::path& file,
                                           char decimalSeparator, OnPoint&& onPoint,
                                           std::size_t twoThreadsFrom = TwoThreadLoadBytes)
{
    ReducedFile reduced = LoadReducedFile(file, decimalSeparator, twoThreadsFrom);
    lines = std::move(reduced.lines);
    StatisticsLoad load(lines, decimalSeparator);
    const std::size_t count = load.lineCount();
    for (std::size_t index = 0; index < count; ++index) {
        if (const std::optional<double> figure = reduced.figure(index))
            onPoint(*figure, lines.line(index));
    }
    load.addFiguresToTotal(reduced);
    return load.finish();
}
