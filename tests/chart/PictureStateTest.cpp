// The one value the chart's picture is made of: every change of what the picture shows changes it,
// so the picture the screen keeps is never shown for a state it was not drawn for.
#include "chart/LineChartWidget.h"

#include <QImage>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each new point's X is the current count, so repeated calls continue the series. Y is i² − 7i,
// which dips below zero and then rises. Each point gets a day 20000 + i.
void addPoints(LineChartWidget& chart, int count)
{
    for (int i = 0; i < count; ++i) {
        const auto index = double(chart.series().count());
        chart.series().append(index, index * index - 7 * index, QStringLiteral("p%1").arg(index), DayNumber(20000 + index));
    }
}

// `grab` renders the widget as the screen would show it, including any picture it keeps. Both
// images are converted to RGB32 so that comparison sees pixels, not pixel formats.
QImage asShown(LineChartWidget& chart)
{
    return chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// `pictureImage` draws from the chart's current state, giving the reference that the shown image
// must match.
QImage drawnAfresh(const LineChartWidget& chart)
{
    return chart.pictureImage().convertToFormat(QImage::Format_RGB32);
}

TEST(PictureState, EveryChangeOfWhatThePictureShowsChangesItAndThePictureKept)
{
    // Each entry changes exactly one thing the picture depends on. A change missing from the state
    // would let the kept picture be shown unchanged.
    const std::pair<const char*, std::function<void(LineChartWidget&)>> changes[] = {
        {"size", [](LineChartWidget& c) { c.resize(c.width() + 30, c.height() - 20); }},
        {"bottom range", [](LineChartWidget& c) { c.zoomAtPixel(c.plotArea().center(), 0.5, Viewport::ZoomAxes::BottomOnly); }},
        {"left range", [](LineChartWidget& c) { c.zoomAtPixel(c.plotArea().center(), 0.5, Viewport::ZoomAxes::LeftOnly); }},
        {"decimal separator", [](LineChartWidget& c) { c.setNumberSeparators(u',', u','); }},
        {"group separator", [](LineChartWidget& c) { c.setNumberSeparators(u'.', u' '); }},
        {"title", [](LineChartWidget& c) { c.setTitleText(QStringLiteral("Другой заголовок")); }},
        {"background",
         [](LineChartWidget& c) {
             QPalette palette = c.palette();
             palette.setColor(QPalette::Button, QColor(200, 230, 200));
             c.setPalette(palette);
         }},
        {"days on the bottom axis", [](LineChartWidget& c) { c.setXLabelsAreDates(true); }},
        {"legend", [](LineChartWidget& c) { c.setLegendShown(false); }},
        {"a point more", [](LineChartWidget& c) { addPoints(c, 1); }},
        {"as many points, but others",
         [](LineChartWidget& c) {
             c.removePointsFrom(10);
             for (int i = 10; i < 40; ++i)
                 c.series().append(i, -i, QStringLiteral("q"));
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // A fresh chart for each change keeps the changes from adding up.
        LineChartWidget chart;
        chart.setFocusPolicy(Qt::NoFocus);
        chart.resize(500, 360);
        addPoints(chart, 40);
        chart.setDateLocale(QLocale(QLocale::Russian, QLocale::Russia));
        // Before any change, the shown and freshly drawn images must already agree. Otherwise a
        // later mismatch would prove nothing about the change.
        ASSERT_EQ(asShown(chart), drawnAfresh(chart));
        const PictureState before = chart.pictureState();

        change(chart);
        EXPECT_NE(chart.pictureState(), before);
        EXPECT_EQ(asShown(chart), drawnAfresh(chart)) << "the picture kept for the state before was shown";
    }
}

TEST(PictureState, TheDateLocaleCountsWhileTheBottomAxisWritesDays)
{
    LineChartWidget chart;
    chart.resize(500, 360);
    addPoints(chart, 400);
    PictureState before = chart.pictureState();
    chart.setDateLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // With numeric labels on the bottom axis, the locale for days leaves the state as it was.
    EXPECT_EQ(chart.pictureState(), before) << "the points' texts do not depend on the days' language";

    // Once the bottom axis writes days, the same kind of locale change must alter the state.
    chart.setXLabelsAreDates(true);
    before = chart.pictureState();
    chart.setDateLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_NE(chart.pictureState(), before);
}

}
