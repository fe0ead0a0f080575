#include "ui/Batch.h"

#include "chart/LineChartWidget.h"
#include "logic/StatisticsLoad.h"
#include "ui/DisplayText.h"
#include "ui/StatisticsChart.h"

#include <stdexcept>
#include <string>

QStringList SummariseStatisticsFile(const std::filesystem::path& file, char decimalSeparator)
{
    WorkingLines lines;
    // No window waits between the lines, so a large file is read on two threads.
    const SummaryLines texts = RunWholeLoadOfFile(lines, file, decimalSeparator, [](double, std::string_view) {}).texts;
    return {FromWindows1251(texts.average), FromWindows1251(texts.total), FromWindows1251(texts.days)};
}

void LoadStatisticsChart(LineChartWidget& chart, const std::filesystem::path& file, const RegionalSeparators& separators)
{
    chart.setTitleText(ChartTitleText());
    chart.setNumberSeparators(separators.chart.decimal, separators.chart.group);
    // The same points as the window's load, read on two threads for a large file; the closing step
    // fails, as the window's error report does, for a file with no day left.
    WorkingLines lines;
    LineSeries& series = chart.series();
    QString label;
    RunWholeLoadOfFile(lines, file, separators.decimal, [&](double figure, std::string_view figureText) {
        AppendFigurePoint(series, figure, figureText, label);
    });
}

QImage RenderStatisticsFile(const std::filesystem::path& file, QSize size, const RegionalSeparators& separators)
{
    LineChartWidget chart;
    LoadStatisticsChart(chart, file, separators);
    chart.resize(size);
    // The chart paints every pixel opaque, so the picture needs no alpha channel.
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        throw std::runtime_error("Not enough memory for a picture of " + std::to_string(size.width()) + "x"
                                 + std::to_string(size.height()) + " pixels");
    chart.render(&image);
    return image;
}

QByteArray ExportStatisticsFile(const std::filesystem::path& file, PictureFormat format, PictureSize size,
                                const RegionalSeparators& separators)
{
    LineChartWidget chart;
    LoadStatisticsChart(chart, file, separators);
    return EncodePicture(chart, format, size);
}
