#include "ui/Batch.h"

#include "chart/ChartPicture.h"
#include "chart/LineChartWidget.h"
#include "logic/StatisticsLoad.h"
#include "ui/DisplayText.h"
#include "ui/Unit1.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>

#include <filesystem>
#include <stdexcept>
#include <string>

void AppendFigurePoint(LineSeries& series, double figure, std::string_view figureText, QString& labelBuffer)
{
    FromWindows1251(figureText, labelBuffer);
    series.append(static_cast<double>(series.count()), figure, labelBuffer);
}

void AppendLinePoints(StatisticsLoad& load, LineSeries& series)
{
    QString label;
    RunLineSteps(load, [&](double figure, std::string_view figureText) { AppendFigurePoint(series, figure, figureText, label); });
}

QImage RenderChart(LineChartWidget& chart, QSize size, double devicePixelRatio, QImage::Format format)
{
    chart.resize(size);
    return renderChart(chart.picture(), size, devicePixelRatio, format);
}

QStringList SummariseStatisticsFile(const QString& file, char decimalSeparator)
{
    WorkingLines lines;
    // No window waits between the lines, so a large file is read on two threads.
    const SummaryLines texts =
        RunWholeLoadOfFile(lines, LocalFilePath(file), decimalSeparator, [](double, std::string_view) {}).texts;
    return {FromWindows1251(texts.average), FromWindows1251(texts.total), FromWindows1251(texts.days)};
}

QImage RenderStatisticsFile(const QString& file, QSize size, const RegionalSeparators& separators)
{
    // No widget: the picture is drawn straight into the image.
    LineSeries series;
    ChartPicture picture;
    picture.series = &series;
    picture.title = ChartTitleText();
    picture.separators = {separators.chart.decimal, separators.chart.group};
    picture.background = QGuiApplication::palette().color(QPalette::Button);
    // The same points as the window's load, read on two threads for a large file; the closing step
    // fails, as the window's error report does, for a file with no day left.
    WorkingLines lines;
    QString label;
    RunWholeLoadOfFile(lines, LocalFilePath(file), separators.decimal, [&](double figure, std::string_view figureText) {
        AppendFigurePoint(series, figure, figureText, label);
    });
    // The axes scale to the points, as in a freshly opened window.
    picture.bottomRange = series.xRange();
    picture.leftRange = series.yRange();
    // The chart paints every pixel opaque, so the picture needs no alpha channel: without it the
    // PNG is smaller and written in about half the time.
    QImage image = renderChart(picture, size, 1, QImage::Format_RGB32);
    if (image.isNull())
        throw std::runtime_error("Not enough memory for a picture of " + std::to_string(size.width()) + "x"
                                 + std::to_string(size.height()) + " pixels");
    return image;
}

void SavePng(const QImage& image, const QString& path)
{
    QSaveFile out(path);
    const auto fail = [&](const QString& reason) {
        out.cancelWriting();
        throw std::runtime_error(("Cannot write file \"" + QFileInfo(path).absoluteFilePath() + "\". " + reason).toLocal8Bit().toStdString());
    };
    if (!out.open(QIODevice::WriteOnly))
        fail(out.errorString());
    QImageWriter writer(&out, "png");
    // PNG is lossless at every quality; 80 asks zlib for its fastest level, which writes a chart in
    // well under half the time of the default for a file a sixth larger.
    writer.setQuality(80);
    if (!writer.write(image))
        fail(out.error() != QFileDevice::NoError ? out.errorString() : writer.errorString());
    if (!out.commit())
        fail(out.errorString());
}
