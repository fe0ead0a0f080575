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
    LineSeries series;
    const ChartLayout layout = layOut(series);
    const QRect& plot = layout.plot;
    EXPECT_EQ(describe(layout), QStringLiteral("plot 16,21 553x388\n"
                                               "left 0@215\n"
                                               "bottom 0@292\n"
                                               "legend none\n"));
    // The middles of the plot area's edges.
    EXPECT_EQ(layout.leftLabels[0].positionPx, std::round((plot.top() + plot.bottom()) / 2.0));
    EXPECT_EQ(layout.bottomLabels[0].positionPx, std::round((plot.left() + plot.right()) / 2.0));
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
    const ChartLayout layout = layOut(flat);
    ASSERT_EQ(layout.leftLabels.size(), 1u);
    EXPECT_EQ(layout.leftLabels[0].text, QStringLiteral("-7"));
    EXPECT_EQ(layout.leftLabels[0].positionPx, std::round((layout.plot.top() + layout.plot.bottom()) / 2.0));
}

TEST(LayoutChart, RangeEndsSitOnThePlotEdges)
{
    LineSeries series;
    series.append(0, 10, u"10");
    series.append(1, 30, u"30");
    series.append(2, 20, u"20");
    const ChartLayout layout = layOut(series);
    const QRect& plot = layout.plot;
    EXPECT_EQ(double(layout.bottomMap.toPixel(0)), plot.left());
    EXPECT_EQ(double(layout.bottomMap.toPixel(2)), plot.right());
    EXPECT_EQ(double(layout.leftMap.toPixel(10)), plot.bottom());
    EXPECT_EQ(double(layout.leftMap.toPixel(30)), plot.top());
    // The left labels run from the bottom edge to the top edge without margin.
    EXPECT_EQ(layout.leftLabels.front().text, QStringLiteral("10"));
    EXPECT_EQ(layout.leftLabels.back().text, QStringLiteral("30"));
    // The legend lists all three, value then label, and the plot ends left of it.
    ASSERT_EQ(layout.legendRows.size(), 3u);
    EXPECT_EQ(layout.legendRows[1].text, QStringLiteral("30 30"));
    EXPECT_LT(plot.right(), layout.legend.left());
    EXPECT_EQ(layout.legend.top(), 432 / 10);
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

}
