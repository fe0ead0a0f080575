#pragma once

#include "batch/Batch.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <filesystem>

class LineSeries;
struct ChartPicture;

// The chart of a statistics file in one call, for tests: the steps the command takes, without its
// thread and its output.

// Fills `series` with the points of `file` and returns the chart as a freshly opened window shows it
// after that load. Throws wherever the window's load brings up the error report.
ChartPicture LoadStatisticsPicture(LineSeries& series, const std::filesystem::path& file, const RegionalSeparators& separators);

// The chart of `file` drawn at `size` in an opaque format.
QImage RenderStatisticsFile(const std::filesystem::path& file, QSize size, const RegionalSeparators& separators);

// The chart of `file` as a picture file's bytes.
QByteArray ExportStatisticsFile(const std::filesystem::path& file, PictureFormat format, PictureSize size,
                                const RegionalSeparators& separators);
