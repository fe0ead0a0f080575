#pragma once

#include "batch/PictureFile.h"
#include "logic/DayOfLine.h"
#include "logic/StatisticsLoad.h"
#include "batch/RegionalSettings.h"

#include <QStringList>

#include <filesystem>
#include <optional>

class LineSeries;
struct ChartPicture;

// The window's load without the window: for the command line and the tools in bench/. Everything
// here runs without a screen and without widgets: a QGuiApplication on the offscreen platform will do.

// The three summary texts (average, total, days) that the window's labels show after loading
// `file`. Throws with the error report's text, as the window's load does, when the file cannot be
// read or has no day left.
// With `days`, of the lines whose day lies in that range only, as of a file holding just those lines.
QStringList SummariseStatisticsFile(const std::filesystem::path& file, char decimalSeparator,
                                    const std::optional<DayRange>& days = std::nullopt);

// Appends the points of `file` to `series` as the window's load does. Needs no application object,
// so it may run while one starts. Fails, throwing, wherever the window's load brings up the error
// report, a file with no day left included. The points' days are read where `days` asks.
void LoadStatisticsPoints(LineSeries& series, const std::filesystem::path& file, char decimalSeparator,
                          LineDays days = LineDays::Skip);

// The chart of `series` as a freshly opened window shows it: its title, legend and labels, with
// `separators`, the axes scaled to the points; with `dateLabels`, the bottom axis writing the days
// in the regional short format. Needs a QGuiApplication (its palette).
ChartPicture StatisticsPicture(const LineSeries& series, const RegionalSeparators& separators, bool dateLabels = false);
