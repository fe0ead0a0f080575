#pragma once

#include <QString>

#include <functional>

class LineChartWidget;
class QAccessibleEvent;
class QObject;

// Makes assistive technology see every chart as a chart (role Chart), named by its title and
// described by chartSummary(), worked out when asked rather than at every point added. While the
// keyboard cursor is shown it is the chart's one child besides its widgets, and has the focus: named
// by the readout's text and described by the selection's statistics. No point is a child of its
// own. Once for the program; later calls do nothing.
void installChartAccessible();
// What the chart tells assistive technology: the number of points; their days, lowest, highest and
// average as the statistics box words them for every point; the visible ranges; and its keys. In a
// period view its bars, the periods in view and the keys. An empty chart says so.
QString chartSummary(const LineChartWidget& chart);
// Tells assistive technology that the keyboard cursor has moved, appeared or gone: a screen reader
// speaks the focused cursor's new name.
void announceCursorMoved(LineChartWidget& chart);
// Where the charts' events for assistive technology go: to QAccessible while it is active, or to
// `listener` while one is given (an empty function gives them back to QAccessible), so that a test
// hears them without a screen reader.
void listenToChartAccessibility(std::function<void(QAccessibleEvent&)> listener);
// Tells assistive technology that what the chart shows has changed.
void announceChartDescriptionChanged(QObject* chart);
