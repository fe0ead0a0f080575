// «Вид»: the chart's period views chosen from its menu, their bars in the picture, the readout over
// a bar, and the view history going back through a switch.
#include "chart/LineChartWidget.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

DayNumber Day(const char* text)
{
    return *ParseDay(text);
}

class ChartView : public ::testing::Test {
protected:
    ChartView()
    {
        chart.resize(600, 400);
        chart.setDateLocale(QLocale(QLocale::Russian, QLocale::Russia));
        // March from its 30th, April, May to its 2nd.
        chart.series().append(0, 10, u"10", Day("2026-03-30"));
        chart.series().append(1, 20, u"20", Day("2026-03-31"));
        chart.series().append(2, 5, u"5", Day("2026-04-01"));
        chart.series().append(3, 100, u"100", Day("2026-05-02"));
    }

    QAction* viewEntry(const char16_t* name)
    {
        for (QAction* action : chart.contextMenu()->actions())
            if (action->menu() != nullptr && action->text() == QString::fromUtf16(name))
                return action;
        return nullptr;
    }
    QAction* checkedView()
    {
        for (QAction* action : viewEntry(u"Вид")->menu()->actions())
            if (action->isChecked())
                return action;
        return nullptr;
    }

    LineChartWidget chart;
};

TEST_F(ChartView, TheMenuSwitchesToBarsAndBackThroughTheHistory)
{
    QAction* views = viewEntry(u"Вид");
    ASSERT_NE(views, nullptr);
    QStringList names;
    for (QAction* action : views->menu()->actions())
        names << action->text();
    EXPECT_EQ(names, QStringList({"По дням", "По неделям", "По месяцам", "По кварталам", "По годам", "По дням недели"}));
    EXPECT_EQ(checkedView()->text(), "По дням");
    EXPECT_FALSE(chart.picture().bars);
    chart.zoomPercent(105);
    const AxisRange zoomedDays = chart.axisRange(Axis::Bottom);

    views->menu()->actions().at(2)->trigger();
    EXPECT_EQ(chart.view(), PeriodKind::Month);
    EXPECT_EQ(checkedView()->text(), "По месяцам");
    // At automatic scaling: the three bars whole, from zero.
    EXPECT_TRUE(chart.isAutomatic(Axis::Bottom) && chart.isAutomatic(Axis::Left));
    EXPECT_EQ(chart.axisRange(Axis::Bottom), (AxisRange{-0.5, 2.5}));
    EXPECT_EQ(chart.axisRange(Axis::Left), (AxisRange{0, 105}));
    ASSERT_TRUE(chart.picture().bars);
    EXPECT_EQ(chart.picture().bars->series.count(), 3u);
    EXPECT_FALSE(viewEntry(u"Подписи оси X")->isEnabled());
    // New points land in their period.
    chart.series().append(4, 1, u"1", Day("2026-05-03"));
    EXPECT_EQ(chart.picture().bars->series.y(2), 101);

    // Back: the days and their zoom; forward: the months again.
    chart.goBack();
    EXPECT_EQ(chart.view(), std::nullopt);
    EXPECT_EQ(checkedView()->text(), "По дням");
    EXPECT_EQ(chart.axisRange(Axis::Bottom), zoomedDays);
    EXPECT_TRUE(viewEntry(u"Подписи оси X")->isEnabled());
    chart.goForward();
    EXPECT_EQ(chart.view(), PeriodKind::Month);
    EXPECT_EQ(checkedView()->text(), "По месяцам");
}

TEST_F(ChartView, TheReadoutNamesTheBarUnderThePointer)
{
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    chart.setView(PeriodKind::Month);
    const QRect plot = chart.plotArea();
    // The bars stand at the sixths 1, 3 and 5 of the plot's width.
    QTest::mouseMove(&chart, {int(std::lround(plot.left() + (plot.right() - plot.left()) * 3.0 / 6)), plot.center().y()});
    ASSERT_EQ(chart.readoutPoint(), 1u);
    EXPECT_EQ(chart.readoutText(), "апрель 2026: Σ = 5, n = 1, x̄ = 5");
    QTest::mouseMove(&chart, {int(std::lround(plot.left() + (plot.right() - plot.left()) * 5.0 / 6)), plot.center().y()});
    EXPECT_EQ(chart.readoutText(), "май 2026: Σ = 100, n = 1, x̄ = 100");
}

TEST_F(ChartView, AssistiveTechnologyHearsOfTheBarsNotOfTheirIndexes)
{
    chart.series().append(4, 7, u"7");
    chart.setNumberSeparators(u',', u' ');
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_NE(accessible, nullptr);
    chart.setView(PeriodKind::Month);
    EXPECT_EQ(accessible->text(QAccessible::Description),
              "По месяцам: 3 столбца (март 2026 — май 2026); без даты: 1 строка. "
              "30.03.2026 – 02.05.2026; n = 4; Σ = 135; x̄ = 33,75; min = 5 (01.04.2026); max = 100 (02.05.2026). "
              "Видны: март 2026 — май 2026, по вертикали от 0 до 105. Enter — курсор, стрелки — по столбцам, Home и End — "
              "к первому и последнему, [ и ] — к наименьшему и наибольшему видимому, Shift — выделение, Escape — выход.");
    // Zoomed in to the middle bar: the bars in view are told, or that none is.
    chart.zoomPercent(150);
    EXPECT_TRUE(accessible->text(QAccessible::Description).contains(". Видны: апрель 2026, по вертикали от "))
        << accessible->text(QAccessible::Description).toStdString();
    chart.scrollByPixels(10'000, 0);
    EXPECT_TRUE(accessible->text(QAccessible::Description).contains(". Столбцов не видно, по вертикали"));
    chart.setView(PeriodKind::Year);
    EXPECT_TRUE(accessible->text(QAccessible::Description).startsWith("По годам: 1 столбец (2026); без даты: 1 строка."));
}

}

namespace {

// What listens to contentChanged() hears once a turn of the event loop, however many changes came
// in it, and hears of every kind of change; the bars asked for then are the new ones.
TEST_F(ChartView, TellsOfChangesOnceATurnOfTheEventLoop)
{
    int heard = 0;
    QObject::connect(&chart, &LineChartWidget::contentChanged, [&] { ++heard; });
    QCoreApplication::processEvents();
    heard = 0;
    chart.setView(PeriodKind::Month);
    for (int i = 0; i < 100; ++i)
        chart.series().append(4 + i, 1, u"1", Day("2026-06-01"));
    EXPECT_EQ(heard, 0) << "not while the changes come";
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(chart.periodBars()->totals.periods.back().days, 100u);

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a view switch", [&] { chart.setView(PeriodKind::Year); }},
        {"back through the history", [&] { chart.goBack(); }},
        {"an append", [&] { chart.series().append(104, 1, u"1", Day("2026-06-02")); }},
        {"lines without a figure", [&] { chart.series().addLinesWithoutFigure(104, std::vector<DayNumber>{Day("2026-06-03")}); }},
        {"the separators", [&] { chart.setNumberSeparators(u',', u' '); }},
        {"the locale", [&] { chart.setDateLocale(QLocale::c()); }},
        {"a clear", [&] { chart.clearPoints(); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        heard = 0;
        change();
        QCoreApplication::processEvents();
        EXPECT_EQ(heard, 1);
    }
}

// The lines without a figure come after the points of a load: the bars count them in their
// periods' days without another point.
TEST_F(ChartView, BarsCountLinesWithoutAFigureAddedAfterThePoints)
{
    chart.setView(PeriodKind::Month);
    ASSERT_EQ(chart.periodBars()->totals.periods.front().days, 2u);
    chart.series().addLinesWithoutFigure(3, std::vector<DayNumber>{Day("2026-03-29")});
    EXPECT_EQ(chart.periodBars()->totals.periods.front().days, 3u);
}

}  // namespace
