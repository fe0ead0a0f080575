/*
 * Lays out the line chart from its series, axis ranges, size and text measurements, without
 * drawing anything. layoutChart() fixes the plot's top and bottom first. The widest left label
 * then gives the plot's left edge, and the legend from layoutLegend() gives its right edge. Only
 * after that are the bottom map, the title and the bottom labels placed, because each of them
 * needs the plot's final width. Bottom labels come from pickDateTicks() when dates are given, from
 * the points' own labels thinned by pickBottomLabels(), or from scale values when there are no
 * points, and each one is then kept inside the chart by bottomLabelLeft().
 */
#include "chart/ChartLayout.h"

#include "chart/DateTicks.h"
#include "chart/DayText.h"
#include "chart/LineSeries.h"
#include "chart/RangeStatistics.h"
#include "chart/Scale.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

constexpr double LabelWidthFactor = 1.2;  // Each bottom label counts a fifth more than its width.

std::vector<AxisLabel> numericLabels(AxisRange range, const ScaleMap& map, double lengthPx, double minSpacingPx,
                                     NumberSeparators separators)
{
    std::vector<AxisLabel> labels;
    // The scale's values and the formatted texts are paired by index. The larger absolute end of
    // the range decides how the numbers are formatted, so every label shares one format.
    const Scale scale = computeScale(range, lengthPx, minSpacingPx);
    std::vector<QString> texts = scaleTexts(scale, std::max(std::fabs(range.min), std::fabs(range.max)), separators);
    for (std::size_t i = 0; i < texts.size(); ++i)
        labels.push_back({std::round(double(map.toPixel(scale.values[i]))), std::move(texts[i])});
    return labels;
}

}

double bottomLabelLeft(double centrePx, double widthPx, double edgeLeftPx, double edgeRightPx)
{
    const double centred = centrePx - widthPx / 2;
    // This check has to come first: std::clamp needs its low bound at or below its high bound,
    // which fails once the label is wider than the room. Example with edges 0..200 and width 30: a
    // centre of 10 gives -5, clamped to 0; a centre of 195 gives 180, clamped to 170.
    if (widthPx >= edgeRightPx - edgeLeftPx)
        return edgeLeftPx;
    return std::clamp(centred, edgeLeftPx, edgeRightPx - widthPx);
}

std::vector<std::size_t> pickBottomLabels(const LineSeries& series, const ScaleMap& bottomMap, double leftPx,
                                          double rightPx, const std::function<double(std::size_t)>& widthPxOf,
                                          std::size_t exactLimit, double edgeLeftPx, double edgeRightPx)
{
    std::vector<std::size_t> picked;
    const std::size_t n = series.count();
    // Only points whose pixel lies within about half a pixel of [leftPx, rightPx] are considered;
    // `end` is one past the last of them.
    const std::size_t first = series.firstPointAtOrBeyond(bottomMap, 0, n, leftPx - 0.5L);
    const std::size_t end = series.firstPointAtOrBeyond(bottomMap, first, n, std::nextafter(rightPx + 0.5, INFINITY));
    // Below the limit every point is measured; above it the loop jumps ahead with
    // firstPointAtOrBeyond.
    const bool exact = end - first <= exactLimit;

    // Starts at minus infinity so the first visible point's label is always picked.
    long double lastRight = -INFINITY;
    std::size_t i = first;
    while (i < end) {
        const double width = widthPxOf(i);
        const double point = std::round(static_cast<double>(bottomMap.toPixel(series.x(i))));
        // The label's centre, moved in from the chart's edges where it would run off them.
        const long double centre = bottomLabelLeft(point, width, edgeLeftPx, edgeRightPx) + width / 2;
        // Example: a label 40 px wide centred at 100 takes 76..124, so the next one must start at
        // 124 or later.
        const long double halfWidth = width * LabelWidthFactor / 2;
        const long double left = centre - halfWidth;
        if (left >= lastRight) {
            picked.push_back(i);
            lastRight = centre + halfWidth;
            // No point left of the new right edge can clear it, so the search resumes there. The
            // max keeps i moving forward by at least one point.
            if (!exact)
                i = std::max(i + 1, series.firstPointAtOrBeyond(bottomMap, i + 1, end, lastRight - 0.5L));
            else
                ++i;
        } else if (exact) {
            ++i;
        } else {
            // Needs to sit further right by the overlap; a label of similar width there would clear.
            const long double needed = centre + (lastRight - left);
            i = std::max(i + 1, series.firstPointAtOrBeyond(bottomMap, i + 1, end, needed - 0.5L));
        }
    }
    return picked;
}

namespace {

// The points' own labels under the plot, or their days, or while there are no points, the bottom
// axis's values.
std::vector<AxisLabel> bottomAxisLabels(const LineSeries& series, AxisRange bottomRange, const ScaleMap& bottomMap,
                                        const QRect& plot, int chartWidthPx, const TextMetrics& text,
                                        NumberSeparators separators, const DateTexts* dates)
{
    std::vector<AxisLabel> labels;
    if (!series.empty() && dates != nullptr) {
        // Dates are searched exactly up to four points a pixel, while the points' own labels get
        // two.
        const std::size_t exactLimit = 4 * static_cast<std::size_t>(plot.width());
        for (DateTick& tick : pickDateTicks(series, bottomMap, plot.left(), plot.right(), *dates, text.widthPx,
                                            exactLimit, 0, chartWidthPx)
                                  .ticks)
            labels.push_back({std::round(static_cast<double>(bottomMap.toPixel(series.x(tick.point)))), std::move(tick.text)});
        // Zoomed in so deep that the view lies between two points: the day it lies in, under the
        // middle of the plot, so the axis still tells where the view is.
        const std::optional<std::size_t> before = pointBeforeEmptyStretch(series, bottomRange.min, bottomRange.max);
        // Only when no tick was written, and only when that point has a day.
        if (labels.empty() && before && series.day(*before))
            labels.push_back({std::round((plot.left() + plot.right()) / 2.0), ShortDayText(*series.day(*before), dates->locale)});
    } else if (series.empty()) {
        // Without points there are no labels to measure, so the spacing is the wider of the
        // range's two ends, a fifth more, plus two pixels.
        const double spacing = LabelWidthFactor * std::max(text.widthPx(formatScaleNumber(bottomRange.min, separators)),
                                                           text.widthPx(formatScaleNumber(bottomRange.max, separators)));
        labels = numericLabels(bottomRange, bottomMap, plot.width(), spacing + 2, separators);
    } else {
        const auto widthOf = [&](std::size_t i) { return text.widthPx(series.label(i)); };
        const std::size_t exactLimit = 2 * static_cast<std::size_t>(plot.width());
        for (const std::size_t i : pickBottomLabels(series, bottomMap, plot.left(), plot.right(), widthOf, exactLimit,
                                                    0, chartWidthPx))
            labels.push_back({std::round(static_cast<double>(bottomMap.toPixel(series.x(i)))), series.label(i)});
    }
    // Every branch ends here: each text start is kept within the chart's own edges, 0 to
    // chartWidthPx, rather than the plot's.
    for (AxisLabel& label : labels)
        label.textLeftPx = bottomLabelLeft(label.positionPx, text.widthPx(label.text), 0, chartWidthPx);
    return labels;
}

// The longest start of `text` that, with an ellipsis after it, is at most `widthPx` wide: cut
// between the characters as the user sees them, never within one, and without the blank before the
// ellipsis. Empty where not even the ellipsis fits.
QString elidedAtTheEnd(const QString& text, double widthPx, const std::function<double(QStringView)>& widthOf)
{
    const QString ellipsis(QChar(0x2026));
    std::vector<qsizetype> cuts;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // Only boundaries strictly inside the text become cuts, so the whole text is never a
    // candidate. toNextBoundary() returns -1 at the end, which stops the loop.
    for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at < text.size(); at = graphemes.toNextBoundary())
        cuts.push_back(at);
    const auto shortened = [&](qsizetype length) { return QStringView(text).left(length).trimmed().toString() + ellipsis; };
    // The widths grow with the length, so the longest start that fits is found by halving.
    std::size_t lo = 0;
    std::size_t hi = cuts.size();
    while (lo < hi) {
        // Rounding up makes `lo = middle` always move, so the loop ends. Throughout, the first
        // `lo` cuts fit and cuts past `hi` do not.
        const std::size_t middle = lo + (hi - lo + 1) / 2;
        if (widthOf(shortened(cuts[middle - 1])) <= widthPx)
            lo = middle;
        else
            hi = middle - 1;
    }
    if (lo > 0)
        return shortened(cuts[lo - 1]);
    // When not even the shortest start fits, the bare ellipsis is tried, and failing that the
    // title is empty.
    return widthOf(ellipsis) <= widthPx ? ellipsis : QString();
}

// The title, centred over the plot. Where that would run past the chart's margins it moves in just
// far enough, and where it is wider than the room between them it is cut at its end with an
// ellipsis: the title is read from its start, and the program's name there tells the chart apart,
// so a small picture keeps that rather than the middle or a word at each edge.
void placeTitle(ChartLayout& layout, const TextMetrics& text)
{
    const int top = ChartMarginPx;
    const int height = static_cast<int>(std::ceil(text.heightPx));
    // This is the rect kept when the centred title already lies within the margins.
    layout.titleRect = QRect(layout.plot.left(), top, layout.plot.width(), height);
    const double room = layout.size.width() - 2.0 * ChartMarginPx;
    double width = text.widthPx(layout.title);
    const double centred = layout.plot.left() + (layout.plot.width() - width) / 2;
    if (centred >= ChartMarginPx && centred + width <= ChartMarginPx + room)
        return;
    if (width > room) {
        // The cut text is never wider than the room, which keeps the clamp below valid.
        layout.title = elidedAtTheEnd(layout.title, room, text.widthPx);
        width = text.widthPx(layout.title);
    }
    // Example: chart 200 wide (room 192), plot from 40 with width 150, title 180 wide. The centred
    // left is 25 and its right end 205 passes 196, so left becomes 196 - 180 = 16.
    const double left = std::clamp(centred, double(ChartMarginPx), ChartMarginPx + room - width);
    const int rectLeft = static_cast<int>(std::floor(left));
    // Floor and ceil make the integer rect cover the fractional text completely.
    layout.titleRect = QRect(rectLeft, top, static_cast<int>(std::ceil(left + width)) - rectLeft, height);
}

}  // namespace

LegendLayout layoutLegend(const LineSeries& series, QSize size, int plotBottom, const TextMetrics& text,
                          NumberSeparators separators, const QStringList* texts, const QString& averageText)
{
    LegendLayout legend;
    const int width = size.width();
    const int textHeight = static_cast<int>(std::ceil(text.heightPx));
    // The legend starts a tenth of the chart's height down, whatever the title's height.
    const int legendTop = size.height() / 10;
    // At least one so that room / rowHeight below never divides by zero.
    const int rowHeight = std::max(1, textHeight);
    const int room = plotBottom + 1 - legendTop - 2 * LegendPaddingPx;
    // The average gets a row only when its text is given and there are points to average.
    const std::size_t averageRows = averageText.isEmpty() || series.empty() ? 0 : 1;
    const std::size_t entries = (texts != nullptr ? static_cast<std::size_t>(texts->size()) : series.count()) + averageRows;
    const std::size_t rows =
        room <= 0 ? 0 : std::min<std::size_t>(entries, static_cast<std::size_t>(room / rowHeight));
    // No room or no entries: a null box and no rows, which layoutChart() reads as having no
    // legend.
    if (rows == 0)
        return legend;

    double textWidth = 0;
    for (std::size_t i = 0; i < averageRows && i < rows; ++i) {
        LegendRow row;
        row.text = averageText;
        row.average = true;
        textWidth = std::max(textWidth, text.widthPx(row.text));
        legend.rows.push_back(std::move(row));
    }
    for (std::size_t i = 0; i + averageRows < rows; ++i) {
        LegendRow row;
        // pointIndex counts from the first point row, not counting the average row before it.
        row.pointIndex = i;
        if (texts != nullptr) {
            row.text = (*texts)[static_cast<qsizetype>(i)];
            // Of the given texts, only the first carries the line's symbol.
            row.symbol = i == 0;
        } else {
            row.text = formatScaleNumber(series.y(i), separators);
            row.text += u' ';
            row.text += series.label(i);
        }
        textWidth = std::max(textWidth, text.widthPx(row.text));
        legend.rows.push_back(std::move(row));
    }
    // A very long label is cut at the legend's edge rather than squeezing the plot away.
    const int fixedWidth = 2 * LegendPaddingPx + LegendSymbolPx + LegendTextGapPx + LegendPaddingPx;
    const int legendWidth =
        std::min(fixedWidth + static_cast<int>(std::ceil(textWidth)), std::max(fixedWidth, width * 2 / 5));
    // The right margin and the shadow's width stay clear to the right of the box.
    const int legendRight = width - ChartMarginPx - LegendShadowPx - 1;
    const int legendHeight = 2 * LegendPaddingPx + static_cast<int>(rows) * rowHeight;
    legend.box = QRect(legendRight - legendWidth + 1, legendTop, legendWidth, legendHeight);
    const int textLeft = legend.box.left() + 2 * LegendPaddingPx + LegendSymbolPx;
    for (std::size_t i = 0; i < rows; ++i) {
        LegendRow& row = legend.rows[i];
        const int rowTop = legendTop + LegendPaddingPx + static_cast<int>(i) * rowHeight;
        row.textRect = QRect(textLeft, rowTop, legend.box.right() - LegendPaddingPx - LegendTextGapPx - textLeft + 1,
                             rowHeight);
        row.symbolY = rowTop + rowHeight / 2;
    }
    return legend;
}

ChartLayout layoutChart(const LineSeries& series, AxisRange bottomRange, AxisRange leftRange, QSize size,
                        const TextMetrics& text, NumberSeparators separators, const QString& title,
                        const DateTexts* dates, bool showLegend, const QStringList* legendTexts,
                        const QString& averageLegendText, std::optional<double> goal)
{
    ChartLayout layout;
    layout.size = size;
    layout.title = title;
    const int width = size.width();
    const int height = size.height();
    const int textHeight = static_cast<int>(std::ceil(text.heightPx));

    // Vertical extent first: it depends on the title and one line of bottom labels only.
    const int plotTop = ChartMarginPx + textHeight + TitleGapPx;
    // Leaves one line of bottom labels, their gap and the tick under the plot. The max keeps the
    // plot at least one row tall. Example: height 300 with text 13 high gives top 21, bottom 276,
    // height 256.
    const int plotBottom = std::max(plotTop, height - ChartMarginPx - textHeight - LabelGapPx - TickLengthPx - 1);
    const int plotHeight = plotBottom - plotTop + 1;
    // The bottom pixel is passed before the top one, against the usual order of pixels.
    layout.leftMap = ScaleMap(leftRange, plotBottom, plotTop);
    layout.leftLabels = numericLabels(leftRange, layout.leftMap, plotHeight, text.heightPx + 3, separators);

    if (goal && *goal >= leftRange.min && *goal <= leftRange.max) {
        // The same scale as the left labels gives the goal the axis's decimals, with the goal
        // counted among the largest magnitudes.
        const Scale scale = computeScale(leftRange, plotHeight, text.heightPx + 3);
        const double largest = std::max({std::fabs(leftRange.min), std::fabs(leftRange.max), std::fabs(*goal)});
        AxisLabel label{std::round(double(layout.leftMap.toPixel(*goal))),
                        formatScaleNumber(*goal, separators, scaleDecimals(scale.step, largest))};
        for (AxisLabel& tick : layout.leftLabels) {
            // Clearing the text rather than erasing the tick keeps its tick and grid line.
            if (std::abs(tick.positionPx - label.positionPx) < text.heightPx)
                tick.text.clear();
        }
        layout.goalLabel = std::move(label);
    }

    double leftLabelWidth = 0;
    for (const AxisLabel& label : layout.leftLabels)
        leftLabelWidth = std::max(leftLabelWidth, text.widthPx(label.text));
    if (layout.goalLabel)
        leftLabelWidth = std::max(leftLabelWidth, text.widthPx(layout.goalLabel->text));
    // The plot starts after the widest left text, including the goal's, plus the gap and the tick.
    const int plotLeft = ChartMarginPx + static_cast<int>(std::ceil(leftLabelWidth)) + LabelGapPx + TickLengthPx;
    layout.leftLabelRightPx = plotLeft - TickLengthPx - LabelGapPx;

    // The legend gets plotBottom so that its rows stop at the plot's foot.
    LegendLayout legend = showLegend ? layoutLegend(series, size, plotBottom, text, separators, legendTexts, averageLegendText) : LegendLayout{};
    const int plotRight =
        std::max(plotLeft, legend.box.isNull() ? width - 2 * ChartMarginPx - 1 : legend.box.left() - LegendGapPx - 1);
    layout.legend = legend.box;
    layout.legendRows = std::move(legend.rows);
    layout.plot = QRect(QPoint(plotLeft, plotTop), QPoint(plotRight, plotBottom));
    layout.bottomMap = ScaleMap(bottomRange, plotLeft, plotRight);
    // This must follow setting the plot, because the title is centred over the final plot.
    placeTitle(layout, text);
    layout.bottomLabelTopPx = plotBottom + 1 + TickLengthPx + LabelGapPx;

    layout.bottomLabels =
        bottomAxisLabels(series, bottomRange, layout.bottomMap, layout.plot, width, text, separators, dates);
    return layout;
}

QString describe(const ChartLayout& layout)
{
    // Rectangles are written as "left,top widthxheight".
    const auto rect = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
    };
    QString out;
    out += QStringLiteral("plot %1\n").arg(rect(layout.plot));
    out += QStringLiteral("left");
    for (const AxisLabel& label : layout.leftLabels)
        out += QStringLiteral(" %1@%2").arg(label.text).arg(label.positionPx);
    if (layout.goalLabel)
        out += QStringLiteral(" goal %1@%2").arg(layout.goalLabel->text).arg(layout.goalLabel->positionPx);
    out += QStringLiteral("\nbottom");
    for (const AxisLabel& label : layout.bottomLabels)
        out += QStringLiteral(" %1@%2").arg(label.text).arg(label.positionPx);
    out += QStringLiteral("\nlegend");
    // A null legend box reads "none"; otherwise the box and how many rows it holds are written.
    if (layout.legend.isNull())
        out += QStringLiteral(" none");
    else
        out += QStringLiteral(" %1 rows %2").arg(rect(layout.legend)).arg(layout.legendRows.size());
    out += u'\n';
    return out;
}
