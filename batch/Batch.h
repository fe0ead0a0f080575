#pragma once

#include "batch/PictureFile.h"
#include "batch/RegionalSettings.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QStringList>

#include <filesystem>

class LineSeries;
struct ChartPicture;

// The window's load without the window: for the command line and the tools in bench/. Everything
// here runs without a screen and without widgets: a QGuiApplication on the offscreen platform will do.

// The three summary texts (average, total, days) that the window's labels show after loading
// `file`. Throws with the error report's text, as the window's load does, when the file cannot be
// read or has no day left.
QStringList SummariseStatisticsFile(const std::filesystem::path& file, char decimalSeparator);

// Appends the points of `file` to `series` as the window's load does. Needs no application object,
// so it may run while one starts. Fails, throwing, wherever the window's load brings up the error
// report, a file with no day left included.
void LoadStatisticsPoints(LineSeries& series, const std::filesystem::path& file, char decimalSeparator);

// The chart of `series` as a freshly opened window shows it: its title, legend and labels, with
// `separators`, the axes scaled to the points. Needs a QGuiApplication (its palette).
ChartPicture StatisticsPicture(const LineSeries& series, const RegionalSeparators& separators);

// Fills `series` with the points of `file` and returns the chart as a freshly opened window shows it
// after that load: its title, legend and labels, with `separators`, the axes scaled to the points.
// Fails, throwing, wherever the window's load brings up the error report, a file with no day left
// included.
ChartPicture LoadStatisticsPicture(LineSeries& series, const std::filesystem::path& file, const RegionalSeparators& separators);

// The chart of `file` (LoadStatisticsPicture()) drawn at `size` in an opaque format.
QImage RenderStatisticsFile(const std::filesystem::path& file, QSize size, const RegionalSeparators& separators);

// The chart of `file` (LoadStatisticsPicture()) as a picture file's bytes.
QByteArray ExportStatisticsFile(const std::filesystem::path& file, PictureFormat format, PictureSize size,
                                const RegionalSeparators& separators);
