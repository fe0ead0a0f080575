#pragma once

#include "chart/Axis.h"
#include "chart/NumberText.h"
#include "chart/ScaleMap.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class LineSeries;
struct DateTexts;

// Text measurement handed to the layout, so it runs without a screen: the painter's font metrics
// in the widget, fixed widths in the tests.
struct TextMetrics {
    std::function<double(QStringView)> widthPx;
    double heightPx = 13;
};

struct AxisLabel {
    double positionPx = 0;  // Centre of the label along its axis; also where its tick and grid line go.
    QString text;
    // Bottom labels only: where the text starts. Under its point, unless that would run it off the
    // chart's left or right edge; then it is moved in just far enough to stay whole.
    double textLeftPx = 0;
};

struct LegendRow {
    std::size_t pointIndex = 0;
    QString text;  // The value as "#,##0.###", a blank, the point's label.
    QRect textRect;
    int symbolY = 0;
    // Whether the row has the line's symbol: a period view's rows after its first say what the
    // bars leave out and draw none.
    bool symbol = true;
    // Whether the row names the moving average drawn beside the line: its symbol takes the
    // average's colour, and it stands first, above the points' rows.
    bool average = false;
};

// Everything the widget draws, computed from the series, the axis ranges and the size alone.
struct ChartLayout {
    QSize size;
    // The title is drawn centred in titleRect, which is the plot's width above it unless the title
    // had to move in from the chart's edge; a title wider than the chart is cut at its end.
    QRect titleRect;
    QString title;
    QRect plot;  // The outlined plot area; points at the range ends sit on its edges.
    ScaleMap bottomMap;
    ScaleMap leftMap;
    std::vector<AxisLabel> leftLabels;
    std::vector<AxisLabel> bottomLabels;
    int leftLabelRightPx = 0;  // Left labels are right-aligned here.
    // The daily goal's label on the left axis, where its line is drawn and lies within the left
    // range: at the goal's pixel, in the axis's number format. A tick's label it would overlap is
    // left empty; the tick and its grid line stay.
    std::optional<AxisLabel> goalLabel;
    int bottomLabelTopPx = 0;
    QRect legend;  // Null while no legend is drawn.
    std::vector<LegendRow> legendRows;
};

inline constexpr int ChartMarginPx = 4;
inline constexpr int TickLengthPx = 4;
inline constexpr int LabelGapPx = 2;
inline constexpr int TitleGapPx = 4;
inline constexpr int LegendGapPx = 8;
inline constexpr int LegendPaddingPx = 3;
inline constexpr int LegendSymbolPx = 14;
// Room between the end of the longest row and the frame, so no text touches it.
inline constexpr int LegendTextGapPx = 3;
inline constexpr int LegendShadowPx = 2;

// The legend box at the right, a tenth of the height from the top, and its rows: only those that
// fit above `plotBottom`. A null box and no rows while the series is empty. Where `texts` are
// given (a period view's), they are the rows, in place of a row a point. A non-empty
// `averageText` is a first row, the moving average's, above the points' rows.
struct LegendLayout {
    QRect box;
    std::vector<LegendRow> rows;
};
LegendLayout layoutLegend(const LineSeries& series, QSize size, int plotBottom, const TextMetrics& text,
                          NumberSeparators separators, const QStringList* texts = nullptr,
                          const QString& averageText = {});

// The bottom axis writes the points' labels, or with `dates` their days on calendar ticks
// (pickDateTicks()). Without `legend` the plot takes the legend's width.
ChartLayout layoutChart(const LineSeries& series, AxisRange bottomRange, AxisRange leftRange, QSize size,
                        const TextMetrics& text, NumberSeparators separators, const QString& title,
                        const DateTexts* dates = nullptr, bool legend = true, const QStringList* legendTexts = nullptr,
                        const QString& averageLegendText = {}, std::optional<double> goal = {});

// Where a bottom label of `widthPx` under `centrePx` starts: centred, but kept within
// [edgeLeftPx, edgeRightPx] when it fits there, and at edgeLeftPx when it does not.
double bottomLabelLeft(double centrePx, double widthPx, double edgeLeftPx, double edgeRightPx);

// The points whose labels the bottom axis writes, left to right among the points within
// [leftPx, rightPx]: a label is left out when it would overlap the last one written, each label
// counting a fifth more than its width and standing where bottomLabelLeft() puts it within
// [edgeLeftPx, edgeRightPx] (the chart's own edges). Up to `exactLimit` visible points every label is measured;
// beyond that the search jumps to the first point that could clear the last label, assuming a
// label about as wide as the one that just failed, so a million points cost a few dozen
// measurements. Where labels differ in width, the jump may pass over a narrower label that would
// have fitted; the user sees the same spacing of labels either way.
std::vector<std::size_t> pickBottomLabels(const LineSeries& series, const ScaleMap& bottomMap, double leftPx,
                                          double rightPx, const std::function<double(std::size_t)>& widthPxOf,
                                          std::size_t exactLimit, double edgeLeftPx = -INFINITY,
                                          double edgeRightPx = INFINITY);

// A plain-text summary of a layout (rectangles, labels, legend rows) for the tests to compare.
QString describe(const ChartLayout& layout);
