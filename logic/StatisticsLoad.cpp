#include "logic/StatisticsLoad.h"

#include "logic/Figures.h"
#include "logic/SwallowFailures.h"

StatisticsLoad::StatisticsLoad(WorkingLines& lines, const std::filesystem::path& file, char decimalSeparator)
    : m_lines(lines)
    , m_decimalSeparator(decimalSeparator)
{
    // The new lines take the old ones' place only once the whole file has been read.
    m_lines = LoadWorkingLines(file);
    m_lineCount = m_lines.count();
}

StatisticsLoad::StatisticsLoad(WorkingLines& lines, char decimalSeparator)
    : m_lines(lines)
    , m_decimalSeparator(decimalSeparator)
    , m_lineCount(lines.count())
{
}

std::string_view StatisticsLoad::reduceLine(std::size_t index)
{
    const std::string_view figureText = m_lines.reduceLine(index, m_decimalSeparator);
    m_keptIndex = NoLine;
    // Reading can only fail for want of memory; the steps that need the figure then read it
    // again, each in its own guard, as if it had never been kept.
    SwallowFailures([&] {
        m_keptFigure = ReadFigure(figureText, m_decimalSeparator);
        m_keptIndex = index;
    });
    return figureText;
}

std::optional<double> StatisticsLoad::readFigure(std::size_t index) const
{
    if (index == m_keptIndex)
        return m_keptFigure;
    return ReadFigure(m_lines.line(index), m_decimalSeparator);
}

void StatisticsLoad::addLineToTotal(std::size_t index)
{
    if (const std::optional<double> figure = readFigure(index))
        m_runningTotal = AddFigure(m_runningTotal, *figure);
}

void StatisticsLoad::addFiguresToTotal(const ReducedFile& reduced)
{
    // The first figures were added up, from 0, as they were read.
    m_runningTotal = AddFigures(reduced.firstTotal, std::span<const double>(reduced.figures.data() + reduced.summedCount,
                                                                            reduced.figures.size() - reduced.summedCount));
}

StatisticsLoad::Outcome StatisticsLoad::finish()
{
    SwallowFailures([this] { RemoveBlankLines(m_lines); });
    const EarningsSummary summary = Summarise(m_runningTotal, m_lines);
    return {summary, SummaryTexts(summary, m_decimalSeparator)};
}
