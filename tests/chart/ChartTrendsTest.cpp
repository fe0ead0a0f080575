// «Скользящее среднее» and «Нарастающий итог» on the canvas: the menu's entries, off at the start
// and greyed where they cannot draw, the second line in the picture and its legend row, the
// readout's addition, and the axis and fit following the running totals.
#include "chart/LineChartWidget.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

DayNumber Day(const char* text)
{
    return *ParseDay(text);
}

class ChartTrends : public ::testing::Test {
protected:
    ChartTrends()
    {
        chart.resize(600, 400);
        chart.setNumberSeparators(u',', u' ');
        chart.series().beginLoad();
        const double figures[] = {10, 30, 20, 40, 30, 50};
        for (int i = 0; i < 6; ++i)
            chart.series().append(i, figures[i], QString::number(figures[i]), Day("2026-03-01") + i);
        chart.series().beginLoad();
        chart.series().append(6, 5, u"5", Day("2026-03-10"));
    }

    QAction* entry(const char16_t* name)
    {
        for (QAction* action : chart.contextMenu()->actions())
            if (action->text() == QString::fromUtf16(name))
                return action;
        return nullptr;
    }
    QAction* checkedAverage()
    {
        for (QAction* action : entry(u"Скользящее среднее")->menu()->actions())
            if (action->isChecked())
                return action;
        return nullptr;
    }
    // How many pixels of the picture are in the average's colour.
    int averagePixels()
    {
        const QImage image = chart.pictureImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += QColor(image.pixel(x, y)) == averageLineColor() ? 1 : 0;
        return count;
    }

    LineChartWidget chart;
};

TEST_F(ChartTrends, TheMenuOffersBothOffAtTheStart)
{
    QAction* average = entry(u"Скользящее среднее");
    ASSERT_NE(average, nullptr);
    ASSERT_NE(average->menu(), nullptr);
    QStringList names;
    for (QAction* action : average->menu()->actions())
        names << action->text();
    EXPECT_EQ(names, QStringList({"Выкл", "7 дней", "30 дней", "365 дней"}));
    EXPECT_EQ(checkedAverage()->text(), "Выкл");
    QAction* totals = entry(u"Нарастающий итог");
    ASSERT_NE(totals, nullptr);
    EXPECT_TRUE(totals->isCheckable());
    EXPECT_FALSE(totals->isChecked());
    EXPECT_FALSE(chart.picture().trends);
    EXPECT_EQ(averagePixels(), 0);
}

TEST_F(ChartTrends, TheAverageIsASecondLineNamedInTheLegend)
{
    const AxisRange before = chart.axisRange(Axis::Left);
    entry(u"Скользящее среднее")->menu()->actions().at(1)->trigger();
    EXPECT_EQ(chart.averageDays(), 7);
    EXPECT_EQ(checkedAverage()->text(), "7 дней");
    ASSERT_TRUE(chart.picture().trends);
    EXPECT_GT(averagePixels(), 20);
    const ChartLayout& layout = chart.currentLayout();
    ASSERT_FALSE(layout.legendRows.empty());
    EXPECT_EQ(layout.legendRows[0].text, "Среднее за 7 дней");
    // The averages lie among the figures here: the axis stays.
    EXPECT_EQ(chart.axisRange(Axis::Left), before);
    // The kept lines serve every paint until the points change, and the average turned off and on
    // again is the one made before.
    const std::shared_ptr<const TrendLines> kept = chart.trendLines();
    EXPECT_EQ(chart.trendLines(), kept);
    chart.setAverageDays(0);
    chart.setAverageDays(7);
    EXPECT_EQ(chart.trendLines()->averageLine, kept->averageLine);
    chart.setAverageDays(30);
    EXPECT_NE(chart.trendLines()->averageLine, kept->averageLine);
    chart.setAverageDays(7);
    chart.series().append(7, 1, u"1", Day("2026-03-11"));
    EXPECT_NE(chart.trendLines()->averageLine, kept->averageLine);

    entry(u"Скользящее среднее")->menu()->actions().at(0)->trigger();
    EXPECT_EQ(chart.averageDays(), 0);
    EXPECT_FALSE(chart.picture().trends);
    EXPECT_EQ(averagePixels(), 0);
}

TEST_F(ChartTrends, TheReadoutAddsTheAverageOfItsWindow)
{
    chart.setAverageDays(7);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    const ChartLayout& layout = chart.currentLayout();
    // Point 3, 4 March: 10, 30, 20 and 40 over four lines.
    const QPoint at(static_cast<int>(layout.bottomMap.toPixel(3)), layout.plot.center().y());
    QTest::mouseMove(&chart, at);
    ASSERT_EQ(chart.readoutPoint(), 3u);
    EXPECT_TRUE(chart.readoutText().endsWith(QStringLiteral("40 (среднее за 7 дней 25)"))) << chart.readoutText().toStdString();
}

TEST_F(ChartTrends, TheRunningTotalTakesTheLineTheAxisAndTheFit)
{
    entry(u"Нарастающий итог")->trigger();
    EXPECT_TRUE(chart.runningTotalShown());
    const LineSeries& shown = chart.shownSeries();
    ASSERT_NE(&shown, &chart.series());
    EXPECT_EQ(shown.y(5), 180);
    EXPECT_EQ(shown.y(6), 5) << "the second load starts afresh";
    EXPECT_EQ(chart.axisRange(Axis::Left), (AxisRange{5, 180}));
    // Fit to the first three points: their totals, not their figures.
    chart.zoomToRect(QRect(QPoint(static_cast<int>(chart.currentLayout().bottomMap.toPixel(-0.1)), chart.plotArea().top()),
                           QPoint(static_cast<int>(chart.currentLayout().bottomMap.toPixel(2.1)), chart.plotArea().bottom())));
    chart.fitHeightToView();
    EXPECT_EQ(chart.axisRange(Axis::Left), (AxisRange{10, 60}));
    // The selection's box reports the days' own figures.
    chart.selectRange(0, 2);
    const QStringList box = chart.statisticsText();
    EXPECT_TRUE(box.contains(QStringLiteral("Σ = 60"))) << box.join(u'|').toStdString();
    // The average waits beside the running totals.
    EXPECT_FALSE(entry(u"Скользящее среднее")->isEnabled());
    EXPECT_FALSE(entry(u"Скользящее среднее")->toolTip().isEmpty());
    entry(u"Нарастающий итог")->trigger();
    EXPECT_FALSE(chart.runningTotalShown());
    EXPECT_EQ(&chart.shownSeries(), &chart.series());
    EXPECT_TRUE(entry(u"Скользящее среднее")->isEnabled());
}

// A followed file's new lines and a new load: the running totals go on in place, from the last or
// afresh, so the picture only gains points; a cut makes them afresh.
TEST_F(ChartTrends, RunningTotalsGoOnAsPointsArrive)
{
    chart.setRunningTotalShown(true);
    const std::shared_ptr<const TrendLines> before = chart.trendLines();
    const LineSeries* totals = &chart.shownSeries();
    chart.series().append(7, 2.5, u"2,5", Day("2026-03-11"));
    EXPECT_EQ(chart.trendLines(), before);
    ASSERT_EQ(&chart.shownSeries(), totals);
    EXPECT_EQ(totals->count(), 8u);
    EXPECT_EQ(totals->y(7), 7.5);
    chart.series().beginLoad();
    chart.series().append(8, 4, u"4", Day("2026-03-12"));
    chart.series().append(9, 1, u"1", Day("2026-03-13"));
    EXPECT_EQ(chart.trendLines(), before);
    EXPECT_EQ(totals->y(8), 4);
    EXPECT_EQ(totals->y(9), 5);
    EXPECT_EQ(chart.axisRange(Axis::Left), (AxisRange{4, 180}));
    const PictureState grown = chart.pictureState();
    chart.series().append(10, 1, u"1", Day("2026-03-14"));
    EXPECT_TRUE(onlyPointsAdded(grown, chart.pictureState(), true, true)) << "drawn off the window's thread";
    // A file read again: its points go, and the totals are made afresh.
    chart.removePointsFrom(8);
    EXPECT_NE(chart.trendLines(), before);
    EXPECT_EQ(chart.shownSeries().count(), 8u);
    EXPECT_EQ(chart.shownSeries().y(7), 7.5);
    // With the average shown instead, new points take the kept average on too.
    chart.setRunningTotalShown(false);
    chart.setAverageDays(7);
    const std::shared_ptr<const LineSeries> average = chart.trendLines()->averageLine;
    chart.series().append(8, 3, u"3", Day("2026-03-12"));
    EXPECT_EQ(chart.trendLines()->averageLine, average);
    EXPECT_EQ(chart.trendLines()->averageLine->count(), 9u);
}

// A followed file's new lines with the average shown: the kept average goes on where the days go
// on, so the picture only gains points, and is made afresh where a day comes before the first; the
// line drawn and the readout's texts are always those of an average made afresh over the points.
TEST_F(ChartTrends, TheAverageGoesOnAsPointsArrive)
{
    chart.setAverageDays(7);
    const std::shared_ptr<const TrendLines> before = chart.trendLines();
    // Held here, so that a line made afresh cannot take its address.
    std::shared_ptr<const LineSeries> keptLine = before->averageLine;
    const LineSeries* kept = keptLine.get();
    const auto expectAsMadeAfresh = [this] {
        const std::shared_ptr<const TrendLines> shown = chart.trendLines();
        const std::shared_ptr<const TrendLines> fresh = makeTrendLines(chart.series(), {7, false, {}});
        ASSERT_TRUE(shown && shown->averageLine && fresh && fresh->averageLine);
        ASSERT_EQ(shown->averageLine->count(), fresh->averageLine->count());
        for (std::size_t i = 0; i < fresh->averageLine->count(); ++i) {
            EXPECT_EQ(shown->averageLine->x(i), fresh->averageLine->x(i)) << i;
            EXPECT_EQ(shown->averageLine->y(i), fresh->averageLine->y(i)) << i;
        }
        EXPECT_EQ(shown->averageLine->yRange(), fresh->averageLine->yRange());
        for (std::size_t i = 0; i < chart.series().count(); ++i)
            EXPECT_EQ(shown->readoutSuffix(chart.series(), i, {u',', u' '}), fresh->readoutSuffix(chart.series(), i, {u',', u' '})) << i;
    };
    expectAsMadeAfresh();

    // A new day after the last, then more lines of it and one without a figure.
    chart.series().append(7, 2.5, u"2,5", Day("2026-03-11"));
    const PictureState grown = chart.pictureState();
    chart.series().append(8, 100, u"100", Day("2026-03-11"));
    chart.series().addLinesWithoutFigure(8, std::vector<DayNumber>{Day("2026-03-11")});
    EXPECT_TRUE(onlyPointsAdded(grown, chart.pictureState(), true, true)) << "drawn off the window's thread";
    EXPECT_EQ(chart.trendLines(), before);
    EXPECT_EQ(chart.trendLines()->averageLine.get(), kept);
    expectAsMadeAfresh();
    EXPECT_EQ(chart.trendLines()->readoutSuffix(chart.series(), 8, {u',', u' '}), QStringLiteral(" (среднее за 7 дней 31,25)"));

    // A day inside the span changes the windows after it: still the kept line, made again from there.
    chart.series().append(9, 7, u"7", Day("2026-03-05"));
    EXPECT_EQ(chart.trendLines()->averageLine.get(), kept);
    expectAsMadeAfresh();
    // Its days went back: a day after every kept one still goes on, as the kept points keep their
    // windows; one that is not makes the average afresh, as one before the first does.
    chart.series().append(10, 1, u"1", Day("2026-03-12"));
    EXPECT_EQ(chart.trendLines()->averageLine.get(), kept);
    expectAsMadeAfresh();
    chart.series().append(11, 4, u"4", Day("2026-03-12"));
    EXPECT_NE(chart.trendLines()->averageLine.get(), kept);
    expectAsMadeAfresh();
    keptLine = chart.trendLines()->averageLine;
    kept = keptLine.get();
    chart.series().append(12, 1000, u"1000", Day("2026-02-27"));
    EXPECT_NE(chart.trendLines()->averageLine.get(), kept);
    expectAsMadeAfresh();
}

TEST_F(ChartTrends, BothAreGreyedInThePeriodViewsAndTheAverageWithoutDays)
{
    chart.setAverageDays(30);
    chart.setRunningTotalShown(false);
    chart.setView(PeriodKind::Month);
    EXPECT_FALSE(entry(u"Скользящее среднее")->isEnabled());
    EXPECT_FALSE(entry(u"Нарастающий итог")->isEnabled());
    EXPECT_TRUE(entry(u"Нарастающий итог")->toolTip().contains(u"По дням"));
    EXPECT_FALSE(chart.picture().trends) << "a bar is a total already";
    chart.setView(std::nullopt);
    EXPECT_TRUE(entry(u"Скользящее среднее")->isEnabled());
    EXPECT_TRUE(chart.picture().trends) << "the choice is remembered";

    LineChartWidget undated;
    undated.series().append(0, 10, u"10");
    undated.showContextMenu(QPoint(0, 0));
    QAction* average = nullptr;
    for (QAction* action : undated.contextMenu()->actions())
        if (action->text() == QStringLiteral("Скользящее среднее"))
            average = action;
    undated.contextMenu()->hide();
    ASSERT_NE(average, nullptr);
    EXPECT_FALSE(average->isEnabled());
    EXPECT_TRUE(average->toolTip().contains(u"нет даты"));
}

TEST_F(ChartTrends, AFreshChartHasNeither)
{
    chart.setAverageDays(365);
    chart.setRunningTotalShown(true);
    chart.resetToFresh();
    EXPECT_EQ(chart.averageDays(), 0);
    EXPECT_FALSE(chart.runningTotalShown());
    EXPECT_EQ(checkedAverage()->text(), "Выкл");
    EXPECT_FALSE(entry(u"Нарастающий итог")->isChecked());
    EXPECT_FALSE(chart.trendLines());
    // Chosen on a chart without points, they draw nothing and break nothing.
    chart.setRunningTotalShown(true);
    ASSERT_TRUE(chart.trendLines());
    EXPECT_TRUE(chart.shownSeries().empty());
    EXPECT_FALSE(chart.pictureImage().isNull());
    chart.setRunningTotalShown(false);
    chart.setAverageDays(7);
    ASSERT_TRUE(chart.trendLines());
    EXPECT_FALSE(chart.trendLines()->averageLine);
    EXPECT_FALSE(chart.pictureImage().isNull());
}

}  // namespace
