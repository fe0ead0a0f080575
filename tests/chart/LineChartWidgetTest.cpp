#include "chart/LineChartWidget.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace {

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

QImage render(LineChartWidget& chart, qreal ratio = 1)
{
    QImage image(chart.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    chart.render(&image);
    return image;
}

// Whether a red pixel lies within a pixel of (x, y).
bool redNear(const QImage& image, double x, double y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p(int(std::lround(x)) + dx, int(std::lround(y)) + dy);
            if (image.rect().contains(p) && isRed(image.pixel(p)))
                return true;
        }
    return false;
}

struct ChartFixture {
    ChartFixture(std::initializer_list<double> values)
    {
        chart.resize(500, 360);
        chart.setNumberSeparators(u',', u' ');
        int x = 0;
        for (const double value : values)
            chart.series().append(x++, value, QString::number(value));
    }
    LineChartWidget chart;
};

TEST(LineChartWidget, DrawsTheRedLineThroughThePointsAndNowhereElse)
{
    ChartFixture fixture{0, 10, 0, 5};
    const QImage image = render(fixture.chart);
    const ChartLayout layout = fixture.chart.currentLayout();
    // X 0 to 3 run from the plot's left edge to its right edge, a third apart; Y 0 stands on the
    // bottom edge, 10 on the top edge and 5 halfway.
    const QRect& plot = layout.plot;
    const double across[] = {0, 1.0 / 3, 2.0 / 3, 1};
    const double up[] = {0, 1, 0, 0.5};
    const auto point = [&](std::size_t i) {
        return QPointF(plot.left() + across[i] * (plot.right() - plot.left()),
                       plot.bottom() - up[i] * (plot.bottom() - plot.top()));
    };
    for (std::size_t i = 0; i + 1 < fixture.chart.series().count(); ++i)
        for (const double t : {0.1, 0.5, 0.9}) {
            const QPointF p = point(i) + t * (point(i + 1) - point(i));
            EXPECT_TRUE(redNear(image, p.x(), p.y())) << "segment " << i << " at " << t;
        }
    // Red appears only in the plot area and in the legend's line symbols, also when zoomed in
    // so far that the line runs out through every edge.
    const auto redOutside = [&](const QImage& drawn) {
        int count = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                count += isRed(drawn.pixel(x, y)) && !layout.plot.contains(x, y) && !layout.legend.contains(x, y);
        return count;
    };
    EXPECT_EQ(redOutside(image), 0);
    fixture.chart.zoomPercent(140);
    EXPECT_EQ(redOutside(render(fixture.chart)), 0);
    // Nothing is filled in the plot area: away from the line and grid it shows the background.
    EXPECT_EQ(image.pixel(layout.plot.left() + 3, layout.plot.top() + 3), image.pixel(2, image.height() - 2));
}

TEST(LineChartWidget, LegendOnlyWithPoints)
{
    const auto whitePixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == qRgb(255, 255, 255);
        return count;
    };
    ChartFixture empty{};
    EXPECT_EQ(whitePixels(render(empty.chart)), 0);
    ChartFixture one{42};
    const QImage image = render(one.chart);
    const QRect legend = one.chart.currentLayout().legend;
    ASSERT_FALSE(legend.isNull());
    EXPECT_GT(whitePixels(image), legend.width() * legend.height() / 2);
    EXPECT_EQ(image.pixel(legend.center()), qRgb(255, 255, 255));
    // A single point draws no line; the only red is the legend's symbol.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isRed(image.pixel(x, y))) {
                ASSERT_TRUE(legend.contains(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(LineChartWidget, StaysSharpAtDevicePixelRatioTwo)
{
    ChartFixture fixture{0, 10, 0, 5};
    const QImage image = render(fixture.chart, 2);
    ASSERT_EQ(image.width(), 1000);
    const QRect plot = fixture.chart.plotArea();
    int red = 0;
    for (int y = 2 * plot.top(); y < 2 * plot.bottom(); ++y) {
        for (int x = 2 * plot.left(); x < 2 * plot.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) > 128 && qGreen(pixel) < 128 && qBlue(pixel) < 128) {
                EXPECT_EQ(pixel, qRgb(255, 0, 0)) << "blended line pixel at " << x << "," << y;
                ++red;
            }
        }
    }
    EXPECT_GT(red, 2 * plot.width());
}

bool isGridGrey(QRgb pixel)
{
    return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) && qRed(pixel) > 96 && qRed(pixel) < 160;
}

TEST(LineChartWidget, GridStaysDottedAtAnyDevicePixelRatio)
{
    ChartFixture fixture{0, 100};
    const QRect plot = fixture.chart.plotArea();
    // A grid line a quarter down the plot, away from its edges; the line crosses it far to the right.
    const std::vector<AxisLabel> labels = fixture.chart.currentLayout().leftLabels;
    const AxisLabel& quarter = labels[labels.size() * 3 / 4];
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage image = render(fixture.chart, ratio);
        const int from = int(std::ceil(ratio * (plot.left() + 5)));
        const int to = int(ratio * (plot.left() + 45));
        // The row the line fell on: the one with the most grey near the label's position.
        int bestRow = 0;
        int bestGrey = -1;
        for (int y = int(ratio * quarter.positionPx) - 1; y <= int(ratio * quarter.positionPx) + 1; ++y) {
            int grey = 0;
            for (int x = from; x < to; ++x)
                grey += isGridGrey(image.pixel(x, y));
            if (grey > bestGrey)
                bestRow = y, bestGrey = grey;
        }
        // One device pixel drawn, one left out.
        EXPECT_GE(bestGrey, (to - from) / 2 - 1);
        for (int x = from; x + 1 < to; ++x)
            EXPECT_FALSE(isGridGrey(image.pixel(x, bestRow)) && isGridGrey(image.pixel(x + 1, bestRow)))
                << "two grey pixels side by side at " << x;
    }
}

TEST(LineChartWidget, DrawsAtAnySizeAndAtTheEndsOfTheDoubles)
{
    // Values a whole double range apart, a label far longer than the chart, and sizes down to
    // a single pixel: each draws without fault and keeps the line inside the plot area.
    LineChartWidget chart;
    chart.series().append(0, -1.7e308, QString(5000, u'9'));
    chart.series().append(1, 1.7e308, u"<b>max</b>");
    chart.series().append(2, 0, u"0");
    for (const QSize size : {QSize(1, 1), QSize(30, 20), QSize(120, 90), QSize(577, 432)}) {
        SCOPED_TRACE(size.width());
        chart.resize(size);
        const QImage image = render(chart);
        const QRect plot = chart.plotArea();
        const QRect legend = chart.currentLayout().legend;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isRed(image.pixel(x, y)) && !plot.contains(x, y) && !legend.contains(x, y))
                    FAIL() << "red at " << x << "," << y;
    }
    EXPECT_THROW(chart.zoomPercent(50), ChartError);
    EXPECT_TRUE(chart.isAutomatic(Axis::Left));
}

class ShownChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i <= 10; ++i)
            chart.series().append(i, i * 10, QString::number(i));
        chart.resize(500, 360);
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
        plot = chart.plotArea();
    }
    void drag(Qt::MouseButton button, QPoint from, QPoint to)
    {
        QTest::mousePress(&chart, button, {}, from);
        QTest::mouseMove(&chart, (from + to) / 2);
        QTest::mouseMove(&chart, to);
        QTest::mouseRelease(&chart, button, {}, to);
    }
    LineChartWidget chart;
    QRect plot;
};

TEST_F(ShownChart, TheZoomRectangleShowsWhileDragging)
{
    const QPoint from = plot.topLeft() + QPoint(plot.width() / 4, plot.height() / 4);
    const QPoint to = plot.topLeft() + QPoint(plot.width() * 3 / 4, plot.height() * 3 / 4);
    QTest::mousePress(&chart, Qt::LeftButton, {}, from);
    QTest::mouseMove(&chart, to);
    // Its left edge is a dashed line of 4 pixels drawn, 2 not.
    const QImage during = render(chart);
    int dark = 0;
    for (int y = from.y(); y <= to.y(); ++y)
        dark += qGray(during.pixel(from.x(), y)) < 64;
    EXPECT_NEAR(double(dark) / (to.y() - from.y() + 1), 4.0 / 6, 0.05);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, to);
}

// Where a drag takes the view: the ranges of the bottom and left axes after it, each within its
// tolerance; none where every axis scales automatically after it.
struct DragOutcome {
    AxisRange bottom;
    AxisRange left;
    double bottomTolerance = 0;
    double leftTolerance = 0;
};

struct DragRow {
    const char* name;
    Qt::MouseButton button;
    bool zoomedBefore;
    std::function<std::pair<QPoint, QPoint>(const QRect& plot, const QRect& legend)> path;
    std::function<std::optional<DragOutcome>(const QRect& plot)> outcome;
};

TEST_F(ShownChart, DragsZoomRestoreAndScroll)
{
    const auto none = [](const QRect&) { return std::optional<DragOutcome>(); };
    const auto onLegend = [](const QRect&, const QRect& legend) {
        return std::pair{legend.topLeft() + QPoint(5, 5), legend.topLeft() + QPoint(60, 60)};
    };
    const DragRow rows[] = {
        // The rectangle runs from a quarter to three quarters of the plot each way, so X 0 to 10
        // gives 2.5 to 7.5 and Y 0 to 100 gives 25 to 75, each within the value of a pixel where
        // the plot's size does not divide by four.
        {"left, down and right: zooms to the rectangle", Qt::LeftButton, false,
         [](const QRect& plot, const QRect&) {
             return std::pair{plot.topLeft() + QPoint(plot.width() / 4, plot.height() / 4),
                              plot.topLeft() + QPoint(plot.width() * 3 / 4, plot.height() * 3 / 4)};
         },
         [](const QRect& plot) {
             return std::optional<DragOutcome>({{2.5, 7.5}, {25, 75}, 10.0 / (plot.right() - plot.left()),
                                                100.0 / (plot.bottom() - plot.top())});
         }},
        {"left, up and left: restores automatic scaling", Qt::LeftButton, true,
         [](const QRect& plot, const QRect&) { return std::pair{plot.center() + QPoint(30, 30), plot.center() - QPoint(30, 30)}; },
         none},
        {"left, 16 pixels across: nothing", Qt::LeftButton, false,
         [](const QRect& plot, const QRect&) { return std::pair{plot.center(), plot.center() + QPoint(16, 40)}; }, none},
        {"left, from the legend: nothing", Qt::LeftButton, false, onLegend, none},
        {"right, from the legend: nothing", Qt::RightButton, false, onLegend, none},
        // Content moves right and down, so the view starts further left and lower.
        {"right, on the plot: scrolls with the mouse", Qt::RightButton, false,
         [](const QRect& plot, const QRect&) { return std::pair{plot.center(), plot.center() + QPoint(40, 20)}; },
         [](const QRect& plot) {
             const double x = 10.0 / (plot.width() - 1);
             const double y = 100.0 / (plot.height() - 1);
             return std::optional<DragOutcome>({{-40 * x, 10 - 40 * x}, {20 * y, 100 + 20 * y}, 1e-9, 1e-9});
         }},
    };
    for (const DragRow& row : rows) {
        SCOPED_TRACE(row.name);
        chart.restoreAutoScale();
        if (row.zoomedBefore) {
            chart.zoomPercent(105);
            ASSERT_FALSE(chart.isAutomatic(Axis::Top));
        }
        const auto [from, to] = row.path(plot, chart.currentLayout().legend);
        drag(row.button, from, to);
        const std::optional<DragOutcome> outcome = row.outcome(plot);
        if (!outcome) {
            for (const Axis axis : AllAxes)
                EXPECT_TRUE(chart.isAutomatic(axis));
            EXPECT_EQ(chart.axisRange(Axis::Bottom), (AxisRange{0, 10}));
            continue;
        }
        EXPECT_FALSE(chart.isAutomatic(Axis::Bottom));
        EXPECT_FALSE(chart.isAutomatic(Axis::Left));
        EXPECT_NEAR(chart.axisRange(Axis::Bottom).min, outcome->bottom.min, outcome->bottomTolerance);
        EXPECT_NEAR(chart.axisRange(Axis::Bottom).max, outcome->bottom.max, outcome->bottomTolerance);
        EXPECT_NEAR(chart.axisRange(Axis::Left).min, outcome->left.min, outcome->leftTolerance);
        EXPECT_NEAR(chart.axisRange(Axis::Left).max, outcome->left.max, outcome->leftTolerance);
        EXPECT_LT(outcome->bottomTolerance, 0.1);
        EXPECT_LT(outcome->leftTolerance, 1);
    }
}

TEST(LineChartWidget, PercentZoomOnTheEmptyChartFixesTheFloorRange)
{
    LineChartWidget chart;
    chart.zoomPercent(105);
    chart.series().append(0, 50, u"50");
    chart.series().append(1, 70, u"70");
    for (const Axis axis : AllAxes) {
        EXPECT_FALSE(chart.isAutomatic(axis));
        EXPECT_EQ(chart.axisRange(axis), (AxisRange{0, 1e-10}));
    }
    chart.restoreAutoScale();
    EXPECT_EQ(chart.axisRange(Axis::Left), (AxisRange{50, 70}));
}

TEST(LineChartWidget, HoldsNoTitleAndNoRegionalSettingsOfItsOwn)
{
    LineChartWidget chart;
    EXPECT_EQ(chart.titleText(), QString());
    EXPECT_EQ(chart.numberSeparators().decimal, u'.');
    EXPECT_EQ(chart.numberSeparators().group, u',');
}

}
