/*
 * Serves the command line and the tools that work without the window: each function repeats one
 * step of the window's load or drawing. SummariseStatisticsFile reduces the file and turns the
 * Windows-1251 summary texts into Qt strings. LoadStatisticsPoints fills a LineSeries the way the
 * window's load does. StatisticsPicture builds a ChartPicture over that series, which the picture
 * functions then draw.
 */
#include "batch/Batch.h"

#include "chart/ChartPicture.h"
#include "chart/LineSeries.h"
#include "logic/StatisticsLoad.h"
#include "batch/DisplayText.h"
#include "batch/StatisticsChart.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

#include <stdexcept>
#include <string>

QStringList SummariseStatisticsFile(const std::filesystem::path& file, char decimalSeparator,
                                    const std::optional<DayRange>& days)
{
    // With a range, only lines whose day falls inside it are loaded, so the totals are those of a
    // file holding just those lines.
    const ReducedFile reduced = days ? LoadReducedFileWithin(file, *days, decimalSeparator) : LoadReducedFile(file, decimalSeparator);
    const SummaryLines texts = FinishLoad(reduced.lines, reduced.figures, decimalSeparator).texts;
    return {FromWindows1251(texts.average), FromWindows1251(texts.total), FromWindows1251(texts.days)};
}

void LoadStatisticsPoints(LineSeries& series, const std::filesystem::path& file, char decimalSeparator, LineDays days)
{
    // The same points as the window's load; the closing step fails, as the window's error report
    // does, for a file with no day left.
    const ReducedFile reduced = LoadReducedFile(file, decimalSeparator, 0, days);
    // The count before loading marks where this file's points begin, so that the lines without a
    // figure are added among this file's points only, not among points already in the series.
    const std::size_t firstPoint = series.count();
    series.beginLoad();
    AppendFigurePoints(series, reduced.lines, reduced.figures, reduced.days, 0, FailedPoint::Throw);
    AddLinesWithoutFigure(series, reduced.figures, reduced.days, firstPoint);
    FinishLoad(reduced.lines, reduced.figures, decimalSeparator);
}

ChartPicture StatisticsPicture(const LineSeries& series, const RegionalSeparators& separators, bool dateLabels,
                               bool legend)
{
    ChartPicture picture;
    // The picture keeps only a pointer, so the series must outlive the picture and every drawing
    // made from it.
    picture.series = &series;
    picture.title = ChartTitleText();
    picture.separators = {separators.chart.decimal, separators.chart.group};
    picture.background = QGuiApplication::palette().color(QPalette::Button);
    // The axes scale to the points, as in a freshly opened window.
    picture.bottomRange = series.xRange();
    if (dateLabels)
        picture.dateLabels = DateTextsOf(QLocale::system());
    picture.legend = legend;
    picture.leftRange = series.yRange();
    return picture;
}
