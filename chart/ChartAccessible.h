#pragma once

#include <QString>

class LineChartWidget;
class QObject;

// Makes assistive technology see every chart as a chart (role Chart), named by its title and
// described by chartSummary(), worked out when asked rather than at every point added. Once for the
// program; later calls do nothing.
void installChartAccessible();
// What the chart tells assistive technology: the number of points and the visible ranges.
QString chartSummary(const LineChartWidget& chart);
// Tells assistive technology that what the chart shows has changed.
void announceChartDescriptionChanged(QObject* chart);
