#pragma once

#include "chart/Axis.h"
#include "chart/ChartLayout.h"
#include "chart/DateTicks.h"
#include "chart/NumberText.h"
#include "chart/PeriodBars.h"
#include "chart/TrendLines.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QPolygonF>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class LineSeries;
class QPaintDevice;
class QPainter;

// The chart's own font: Arial at 8 points, for the axes, the legend and the title.
QFont defaultChartFont();

// Everything one picture of the chart shows apart from its size: the points, the ranges the axes
// show, the number separators, the title, the fonts and the background. The drawing needs a
// QPainter and a size, never a widget, so the window, an image, the clipboard, SVG and PDF share it;
// it runs under a plain QGuiApplication.
struct ChartPicture {
    const LineSeries* series = nullptr;
    AxisRange bottomRange;
    AxisRange leftRange;
    NumberSeparators separators;
    QString title;
    QFont font = defaultChartFont();
    QFont titleFont = defaultChartFont();
    QColor background = Qt::white;
    // Where set, the bottom axis writes the points' days, so; else their texts.
    std::optional<DateTexts> dateLabels;
    bool legend = true;
    // Where set, a period view: its bars take the place of the points and their line, the legend
    // names the view, and `dateLabels` is not looked at. Made anew whenever the points or the view
    // change, so that a picture of other bars compares unequal.
    std::shared_ptr<const PeriodBars> bars;
    // Where set, in the view by days: the red line shows each load's running total in place of
    // the points' figures, and a moving average goes beside it, named in the legend. Made anew
    // whenever the points or the choice change, as the bars are.
    std::shared_ptr<const TrendLines> trends;
    // Where set, the daily goal: a dashed line at it across the plot, labelled on the left axis;
    // beside the running totals their goal line (TrendLines::goalLine) in its place; in a period
    // view a short dashed mark over each bar (PeriodBars::goalMarkOf()).
    std::optional<double> goal;
    friend bool operator==(const ChartPicture&, const ChartPicture&) = default;
};

// The left axis's range at automatic scaling: `range`, that of the points, the trend lines or the
// bars, widened to take in what `goal` draws with them (its line, or the bars' marks, with the
// bars' twentieth of room above), so that it is seen.
AxisRange withGoalInView(AxisRange range, std::optional<double> goal, const PeriodBars* bars, const TrendLines* trends);

// The widths of texts already measured in one font at one resolution. A layout measures the labels
// of every step it tries, and the next layout the same labels again; shaping a text costs far more
// than looking its width up. The widget keeps one for its layouts.
struct MeasuredTexts {
    QFont font;
    int dpi = 0;
    QHash<QString, qreal> widths;
};

// The layout of `picture` at `size` (logical pixels), its texts measured as they are drawn on
// `device`, or at the screen's resolution when `device` is null. Widths measured on `device` are
// looked up in and added to `measured`, or where that is null to this thread's own.
ChartLayout layoutPicture(const ChartPicture& picture, QSize size, const QPaintDevice* device = nullptr,
                          MeasuredTexts* measured = nullptr);

// The line as a vector device draws it: polylines of at most four points a pixel column of the page
// (see buildThinnedLine()), the red line's first, then after an empty one the moving average's. Made
// before a painter starts, a failed allocation (std::bad_alloc) leaves no picture half-drawn.
std::vector<QPolygonF> vectorLine(const ChartPicture& picture, const ChartLayout& layout);

// Draws the background, grid, axes, line (or a period view's bars), legend and title, in that order, from `layout`.
// `devicePixelRatio` is the target's device pixels per logical pixel: the line is decimated to one
// device pixel per column. On a vector device (QSvgGenerator, QPdfWriter) the texts stay text and
// the line is `line` from vectorLine(), or made here when null.
void drawChart(QPainter& painter, const ChartPicture& picture, const ChartLayout& layout, double devicePixelRatio,
               const std::vector<QPolygonF>* line = nullptr);

// The whole picture in a new image of `size` times `devicePixelRatio` device pixels, in `format`, at
// `dotsPerInch` (x and y) where given, so that its texts come out the size they are on a screen of
// that resolution. The image is null when its memory cannot be had.
QImage renderChart(const ChartPicture& picture, QSize size, double devicePixelRatio = 1,
                   QImage::Format format = QImage::Format_ARGB32_Premultiplied, QPoint dotsPerInch = {});
