#include "ui/Batch.h"

#include "chart/LineChartWidget.h"
#include "logic/StatisticsLoad.h"
#include "ui/DisplayText.h"
#include "ui/Unit1.h"

#include <QFileInfo>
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

QImage RenderChart(LineChartWidget& chart, QSize size, double devicePixelRatio, QImage::Format format)
{
    chart.resize(size);
    QImage image(size * devicePixelRatio, format);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(devicePixelRatio);
    chart.render(&image);
    return image;
}

QStringList SummariseStatisticsFile(const QString& file, char decimalSeparator)
{
    const ReducedFile reduced = LoadReducedFile(LocalFilePath(file), decimalSeparator);
    const SummaryLines texts = FinishLoad(reduced.lines, reduced.figures, decimalSeparator).texts;
    return {FromWindows1251(texts.average), FromWindows1251(texts.total), FromWindows1251(texts.days)};
}

QImage RenderStatisticsFile(const QString& file, QSize size, const RegionalSeparators& separators)
{
    LineChartWidget chart;
    chart.setTitleText(ChartTitleText());
    chart.setNumberSeparators(separators.chart.decimal, separators.chart.group);
    // The same points as the window's load; the closing step fails, as the window's error report
    // does, for a file with no day left.
    const ReducedFile reduced = LoadReducedFile(LocalFilePath(file), separators.decimal);
    QString label;
    for (std::size_t index = 0; index < reduced.lines.count(); ++index) {
        if (const std::optional<double> figure = reduced.figure(index))
            AppendFigurePoint(chart.series(), *figure, reduced.lines.line(index), label);
    }
    FinishLoad(reduced.lines, reduced.figures, separators.decimal);
    // The chart paints every pixel opaque, so the picture needs no alpha channel: without it the
    // PNG is smaller and written in about half the time.
    QImage image = RenderChart(chart, size, 1, QImage::Format_RGB32);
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
