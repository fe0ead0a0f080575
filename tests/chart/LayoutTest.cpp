#include "chart/ChartLayout.h"
#include "chart/LineSeries.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Six pixels a character, thirteen a line: the layout never sees a font.
const TextMetrics FixedText{[](QStringView text) { return 6.0 * double(text.size()); }, 13};
const NumberSeparators Regional{u',', u' '};

ChartLayout layOut(const LineSeries& series, QSize size = {577, 432})
{
    return layoutChart(series, series.xRange(), series.yRange(), size, FixedText, Regional, QStringLiteral("Title"));
}

TEST(LayoutChart, EmptyChartShowsZeroInTheMiddleOfEachAxisAndNoLegend)
{
    // The plot runs from x 4 + 6 ("0") + 2 + 4 = 16 to 577 - 8 - 1 = 568, and from y 4 + 13 + 4 = 21
    // to 432 - 4 - 13 - 2 - 4 - 1 = 408. Its middles are 292 across and 214.5, rounded to 215, down.
    LineSeries series;
    EXPECT_EQ(describe(layOut(series)), QStringLiteral("plot 16,21 553x388\n"
                                                       "left 0@215\n"
                                                       "bottom 0@292\n"
                                                       "legend none\n"));
}

TEST(LayoutChart, ZeroRangeAxesLabelTheirMiddleOnceWithTheValue)
{
    LineSeries single;
    single.append(0, 1234.5, u"1234.5");
    const ChartLayout one = layOut(single);
    ASSERT_EQ(one.leftLabels.size(), 1u);
    EXPECT_EQ(one.leftLabels[0].text, QStringLiteral("1 234,5"));
    ASSERT_EQ(one.bottomLabels.size(), 1u);
    EXPECT_EQ(one.bottomLabels[0].text, QStringLiteral("1234.5"));

    LineSeries flat;
    for (int i = 0; i < 5; ++i)
        flat.append(i, -7, u"-7");
    // The plot's rows 21 to 408 again: the one label stands at 214.5, rounded to 215.
    const ChartLayout layout = layOut(flat);
    ASSERT_EQ(layout.leftLabels.size(), 1u);
    EXPECT_EQ(layout.leftLabels[0].text, QStringLiteral("-7"));
    EXPECT_EQ(layout.leftLabels[0].positionPx, 215);
}

TEST(LayoutChart, RangeEndsSitOnThePlotEdges)
{
    LineSeries series;
    series.append(0, 10, u"10");
    series.append(1, 30, u"30");
    series.append(2, 20, u"20");
    const ChartLayout layout = layOut(series);
    // Left labels two characters wide: the plot starts at 4 + 12 + 2 + 4 = 22. The legend's rows
    // ("10 10") are 30 pixels of text in a box 3 + 14 + 3 + 30 + 3 + 3 = 56 wide, ending at
    // 577 - 4 - 2 - 1 = 570, so it starts at 515 and the plot ends 8 pixels before it, at 506. Its
    // top is a tenth of 432; three rows of 13 and padding of 3 make it 45 high.
    // Values 10 to 30 in steps of 1 on 388 rows: 10 on the bottom edge (408), 30 on the top (21);
    // X 0 on the left edge (22), 1 in the middle (264), 2 on the right (506).
    EXPECT_EQ(describe(layout), QStringLiteral("plot 22,21 485x388\n"
                                               "left 10@408 11@389 12@369 13@350 14@331 15@311 16@292 17@273 18@253 "
                                               "19@234 20@215 21@195 22@176 23@156 24@137 25@118 26@98 27@79 28@60 "
                                               "29@40 30@21\n"
                                               "bottom 10@22 30@264 20@506\n"
                                               "legend 515,43 56x45 rows 3\n"));
    EXPECT_EQ(layout.legendRows[1].text, QStringLiteral("30 30"));
}

struct LegendCase {
    const char* name;
    int heightPx;
    std::size_t points;
    std::size_t rows;
};

TEST(LayoutChart, LegendListsOnlyTheRowsThatFitAboveThePlotBottom)
{
    const LegendCase cases[] = {
        {"all_of_a_few", 432, 3, 3},
        {"cut_at_the_plot_bottom", 432, 100, 27},
        {"taller_chart_more_rows", 800, 100, 53},
        {"too_low_for_one_row", 40, 5, 0},
    };
    for (const LegendCase& c : cases) {
        SCOPED_TRACE(c.name);
        LineSeries series;
        for (std::size_t i = 0; i < c.points; ++i)
            series.append(double(i), double(i), u"a");
        const ChartLayout layout = layOut(series, {577, c.heightPx});
        EXPECT_EQ(layout.legendRows.size(), c.rows);
        if (c.rows == 0) {
            EXPECT_TRUE(layout.legend.isNull());
            continue;
        }
        EXPECT_LE(layout.legend.bottom(), layout.plot.bottom());
        if (c.rows < c.points) {
            EXPECT_GT(layout.legend.bottom() + 13, layout.plot.bottom()) << "one more row would have fitted";
        }
        EXPECT_EQ(layout.legendRows.back().pointIndex, c.rows - 1);
    }
}


struct EdgeCase {
    const char* name;
    double centrePx;
    double widthPx;
    double leftPx;
};

TEST(BottomLabelLeft, KeepsALabelWithinTheChartsEdges)
{
    // A chart 0 to 577 pixels wide.
    const EdgeCase cases[] = {
        {"centred_under_its_point", 300, 60, 270},
        {"moved_in_from_the_left_edge", 22, 180, 0},
        {"just_fits_on_the_left", 30, 60, 0},
        {"moved_in_from_the_right_edge", 560, 60, 517},
        {"wider_than_the_chart_starts_at_its_left", 300, 700, 0},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bottomLabelLeft(c.centrePx, c.widthPx, 0, 577), c.leftPx);
    }
}

TEST(LayoutChart, AThirtyDigitFirstFigureIsWrittenWhole)
{
    LineSeries series;
    series.append(0, 1, u"123456789012345678901234567890");
    series.append(1, 2, u"2");
    series.append(2, 3, u"3");
    const ChartLayout layout = layOut(series);
    // 180 pixels of text under a point some 20 pixels from the edge: it starts at the edge. The
    // overlap test counts it where it now stands, reaching past the middle point, so the "2" under
    // that point is left out rather than written over the long figure; the "3" shows.
    ASSERT_EQ(layout.bottomLabels.size(), 2u);
    EXPECT_EQ(layout.bottomLabels[0].textLeftPx, 0);
    EXPECT_EQ(layout.bottomLabels[0].positionPx, layout.plot.left()) << "the tick stays under the point";
    EXPECT_EQ(layout.bottomLabels[1].text, QStringLiteral("3"));
}

TEST(LayoutChart, TheTitleStaysWithinTheChartAtEverySize)
{
    // 52 characters, 312 pixels: wider than the plot of the smaller charts.
    const QString title = QStringLiteral("Quellbrook Global Statistics \u2014 \u00a9 the Quellbrook team");
    LineSeries series;
    series.append(0, 1234.5, u"1234.5");
    series.append(1, 17, u"17");
    const struct {
        const char* row;
        QSize size;
        QString text;
    } cases[] = {
        // 292 pixels between the margins hold 47 characters and the ellipsis.
        {"elided at the end where the chart is narrower than the title", {300, 200},
         QStringLiteral("Quellbrook Global Statistics \u2014 \u00a9 the Quellbrook\u2026")},
        {"whole, moved in from the edge, where only the plot is narrower", {340, 240}, title},
        {"whole and centred over the plot where it fits there", {900, 600}, title},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const ChartLayout layout =
            layoutChart(series, series.xRange(), series.yRange(), c.size, FixedText, Regional, title);
        EXPECT_EQ(layout.title, c.text);
        // The text is drawn centred in its rectangle, and may be wider than it.
        const double width = FixedText.widthPx(layout.title);
        const double centre = layout.titleRect.left() + layout.titleRect.width() / 2.0;
        EXPECT_GE(centre - width / 2, ChartMarginPx);
        EXPECT_LE(centre + width / 2, c.size.width() - ChartMarginPx);
    }
    const ChartLayout wide = layoutChart(series, series.xRange(), series.yRange(), {900, 600}, FixedText, Regional, title);
    EXPECT_EQ(wide.titleRect, QRect(wide.plot.left(), ChartMarginPx, wide.plot.width(), 13));
}

}  // namespace
