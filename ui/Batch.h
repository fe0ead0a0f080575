#pragma once

#include "ui/RegionalSettings.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <string_view>

class LineChartWidget;
class LineSeries;

// The window's load without the window: for the command line and the tools in bench/. Everything
// here runs without a screen; the chart needs a QApplication (the offscreen platform will do).

// Appends the point the window draws for a line whose figure reads: X is the number of points the
// series held before it, so X continues across loads; Y is the figure; the label is the figure
// text. `labelBuffer` is reused storage, as a load converts one label per line.
void AppendFigurePoint(LineSeries& series, double figure, std::string_view figureText, QString& labelBuffer);

// Draws `chart` at `size` (logical pixels) into an image of `size` times `devicePixelRatio` device
// pixels, in `format`. The image is null when its memory cannot be had.
QImage RenderChart(LineChartWidget& chart, QSize size, double devicePixelRatio = 1,
                   QImage::Format format = QImage::Format_ARGB32_Premultiplied);

// The three summary texts (average, total, days) that the window's labels show after loading
// `file`. Throws with the error report's text, as the window's load does, when the file cannot be
// read or has no day left.
QStringList SummariseStatisticsFile(const QString& file, char decimalSeparator);

// The chart as a freshly opened window shows it after loading `file`: its title, legend and
// labels, with `separators`, in an opaque format. Fails, throwing, wherever the window's load brings up the error
// report, a file with no day left included.
QImage RenderStatisticsFile(const QString& file, QSize size, const RegionalSeparators& separators);

// Writes `image` as PNG to `path` through a temporary file beside it, so that a failure leaves no
// partial file behind and an existing file untouched. Throws std::runtime_error on a failure.
void SavePng(const QImage& image, const QString& path);
