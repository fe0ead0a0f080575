#pragma once

#include <QString>

#include <string_view>

class LineSeries;

// The chart as this program shows statistics on it, in the window and in its pictures alike.

// The line written over the chart: the product's name and who made it.
QString ChartTitleText();

// Appends the point the window draws for a line whose figure reads: X is the number of points the
// series held before it, so X continues across loads; Y is the figure; the label is the figure
// text. `labelBuffer` is reused storage, as a load converts one label per line.
void AppendFigurePoint(LineSeries& series, double figure, std::string_view figureText, QString& labelBuffer);
