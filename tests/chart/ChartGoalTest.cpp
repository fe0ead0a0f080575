// «Цель…» on the canvas: the dialog's reading, the dashed line at the goal with its label on the
// left axis, the statistics box's count of the days that reached it, the running totals' goal line
// and the period view's marks.
#include "chart/GoalDialog.h"
#include "chart/LineChartWidget.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

DayNumber Day(const char* text)
{
    return *ParseDay(text);
}

class ChartGoal : public ::testing::Test {
protected:
    ChartGoal()
    {
        chart.resize(600, 400);
        chart.setNumberSeparators(u',', u' ');
        // Two loads in March: the first with a line without a figure before its second point and
        // one after its last, the second of two points.
        chart.series().beginLoad();
        const double figures[] = {10, 35, 50};
        for (int i = 0; i < 3; ++i)
            chart.series().append(i, figures[i], QString::number(figures[i]), Day("2026-03-01") + i);
        const DayNumber before[] = {Day("2026-03-02")};
        chart.series().addLinesWithoutFigure(1, before);
        const DayNumber after[] = {Day("2026-03-04")};
        chart.series().addLinesWithoutFigure(2, after);
        chart.series().beginLoad();
        chart.series().append(3, 20, u"20", Day("2026-03-05"));
        chart.series().append(4, 35, u"35", Day("2026-03-06"));
    }

    QAction* entry(const char16_t* name)
    {
        for (QAction* action : chart.contextMenu()->actions())
            if (action->text() == QString::fromUtf16(name))
                return action;
        return nullptr;
    }
    // Opens «Цель…» and types `text` into its dialog.
    GoalDialog* openGoalDialog(const QString& text)
    {
        entry(u"Цель…")->trigger();
        auto* dialog = chart.findChild<GoalDialog*>();
        if (dialog != nullptr)
            dialog->textField()->setText(text);
        return dialog;
    }
    // The pixels of the goal's colour in picture row `y`, within the plot.
    static int goalPixelsInRow(const QImage& image, const QRect& plot, int y)
    {
        int count = 0;
        for (int x = plot.left(); x <= plot.right(); ++x)
            count += QColor(image.pixel(x, y)) == goalLineColor() ? 1 : 0;
        return count;
    }
    static int goalPixelsNear(const QImage& image, const QRect& plot, int y)
    {
        return goalPixelsInRow(image, plot, y - 1) + goalPixelsInRow(image, plot, y) + goalPixelsInRow(image, plot, y + 1);
    }
    int goalRow(double value) { return static_cast<int>(std::lround(double(chart.currentLayout().leftMap.toPixel(value)))); }

    LineChartWidget chart;
};

TEST_F(ChartGoal, TheDialogReadsEitherSeparatorAndKeepsAWrongTextOpen)
{
    ASSERT_NE(entry(u"Цель…"), nullptr);
    ASSERT_NE(entry(u"Убрать цель"), nullptr);
    EXPECT_FALSE(entry(u"Убрать цель")->isEnabled());
    struct Case {
        const char* name;
        QString text;
        std::optional<double> goal;
    };
    const Case cases[] = {
        {"whole", QStringLiteral("150"), 150},
        {"regional_comma", QStringLiteral("127,5"), 127.5},
        {"full_stop", QStringLiteral("127.5"), 127.5},
        {"negative", QStringLiteral("-20"), -20},
        {"blanks_around", QStringLiteral(" 42 "), 42},
        {"a_word", QStringLiteral("сто"), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"beyond_the_double_range", QStringLiteral("1e400"), std::nullopt},
        {"infinite", QStringLiteral("inf"), std::nullopt},
        {"two_separators", QStringLiteral("1,2.3"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart.setGoal(7);
        GoalDialog* dialog = openGoalDialog(c.text);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        dialog->accept();
        if (c.goal) {
            EXPECT_EQ(chart.goal(), c.goal);
            EXPECT_FALSE(dialog->isVisible());
        } else {
            // Still open, saying what a goal is, and the goal as it was.
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(dialog->message()->isVisible());
            EXPECT_EQ(dialog->message()->text(), QStringLiteral("Цель — число, например 150 или 127,5"));
            EXPECT_EQ(chart.goal(), 7);
            dialog->reject();
        }
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(chart.findChild<GoalDialog*>(), nullptr);
    }
}

TEST_F(ChartGoal, TheDialogShowsTheGoalRegionallyAndCancelKeepsIt)
{
    chart.setGoal(127.5);
    GoalDialog* dialog = openGoalDialog(QStringLiteral("300"));
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    EXPECT_EQ(chart.goal(), 127.5);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    entry(u"Цель…")->trigger();
    dialog = chart.findChild<GoalDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->textField()->text(), QStringLiteral("127,5"));
    dialog->reject();
    // «Убрать цель» takes it away, and is greyed again.
    ASSERT_TRUE(entry(u"Убрать цель")->isEnabled());
    entry(u"Убрать цель")->trigger();
    EXPECT_EQ(chart.goal(), std::nullopt);
    EXPECT_FALSE(entry(u"Убрать цель")->isEnabled());
    // A fresh chart has none.
    chart.setGoal(5);
    chart.resetToFresh();
    EXPECT_EQ(chart.goal(), std::nullopt);
}

TEST_F(ChartGoal, ADashedLineAtTheGoalLabelledOnTheLeftAxis)
{
    QImage image = chart.pictureImage().convertToFormat(QImage::Format_RGB32);
    const QRect plot = chart.plotArea();
    EXPECT_EQ(goalPixelsNear(image, plot, goalRow(30)), 0);
    chart.setGoal(27.5);
    image = chart.pictureImage().convertToFormat(QImage::Format_RGB32);
    const ChartLayout& layout = chart.currentLayout();
    ASSERT_TRUE(layout.goalLabel);
    EXPECT_EQ(layout.goalLabel->text, QStringLiteral("27,5"));
    const int row = goalRow(27.5);
    // Dashed: on its fullest row, most of the plot's width but not all of it.
    const int fullest = std::max({goalPixelsInRow(image, layout.plot, row - 1), goalPixelsInRow(image, layout.plot, row),
                                  goalPixelsInRow(image, layout.plot, row + 1)});
    EXPECT_GT(fullest, layout.plot.width() / 2);
    EXPECT_LT(fullest, layout.plot.width() * 9 / 10);
    EXPECT_EQ(goalPixelsNear(image, layout.plot, row + 20) + goalPixelsNear(image, layout.plot, row - 20), 0);
    // A goal beyond the figures widens the automatic left axis, so it is seen.
    chart.setGoal(1000);
    EXPECT_GE(chart.axisRange(Axis::Left).max, 1000);
    image = chart.pictureImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(chart.currentLayout().goalLabel->text, QStringLiteral("1 000"));
    EXPECT_GT(goalPixelsNear(image, chart.plotArea(), goalRow(1000)), chart.plotArea().width() / 2);
}

TEST_F(ChartGoal, TheBoxCountsTheDaysThatReachedIt)
{
    chart.selectRange(0, 4);
    // Without a goal, no line of it.
    ASSERT_FALSE(chart.statisticsText().isEmpty());
    EXPECT_FALSE(chart.statisticsText().last().startsWith(QStringLiteral("не ниже цели")));
    // 35 reaches a goal of 35 exactly: 35, 50 and 35 of seven days, the lines without a figure among them.
    chart.setGoal(35);
    EXPECT_EQ(chart.statisticsText().last(), QStringLiteral("не ниже цели: 3 из 7 дней (43 %)"));
    chart.setGoal(35.0001);
    EXPECT_EQ(chart.statisticsText().last(), QStringLiteral("не ниже цели: 1 из 7 дней (14 %)"));
    chart.selectRange(1, 1);
    EXPECT_EQ(chart.statisticsText().last(), QStringLiteral("не ниже цели: 0 из 2 дней (0 %)"));
    // The visible part in the month view: the one bar of March stands for the same seven days.
    chart.clearSelection();
    chart.setGoal(35);
    chart.setVisibleStatisticsShown(true);
    chart.setView(PeriodKind::Month);
    EXPECT_EQ(chart.statisticsText().last(), QStringLiteral("не ниже цели: 3 из 7 дней (43 %)"));
}

TEST_F(ChartGoal, BesideTheRunningTotalsTheGoalTimesTheDaysSoFar)
{
    chart.setRunningTotalShown(true);
    EXPECT_EQ(chart.trendLines()->goalLine, nullptr);
    chart.setGoal(10);
    const std::shared_ptr<const TrendLines> trends = chart.trendLines();
    ASSERT_TRUE(trends && trends->goalLine);
    // The first load: 1 day, 3 (a line without a figure before its second point), 5 (one after its
    // last, so its last point stands at the goal times the days its summary counts); the second
    // load afresh.
    const double expected[] = {10, 30, 50, 10, 20};
    ASSERT_EQ(trends->goalLine->count(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(trends->goalLine->y(i), expected[i]) << i;
    // The axis takes it in, and no flat line is drawn beside it.
    EXPECT_GE(chart.axisRange(Axis::Left).max, 95);
    EXPECT_FALSE(chart.currentLayout().goalLabel);
    const QImage image = chart.pictureImage().convertToFormat(QImage::Format_RGB32);
    const QRect plot = chart.plotArea();
    // At the first load's last point, X 2, the line stands at 50.
    const int x = static_cast<int>(std::lround(double(chart.currentLayout().bottomMap.toPixel(2))));
    int near = 0;
    for (int y = goalRow(50) - 6; y <= goalRow(50) + 6; ++y)
        for (int dx = -6; dx <= 6; ++dx)
            near += QColor(image.pixel(x + dx, y)) == goalLineColor() ? 1 : 0;
    EXPECT_GT(near, 0);
    EXPECT_LE(plot.left(), x);
    // A new goal makes the line afresh; points arriving make it again.
    chart.setGoal(2);
    EXPECT_EQ(chart.trendLines()->goalLine->y(2), 10);
    chart.series().append(5, 1, u"1", Day("2026-03-07"));
    ASSERT_EQ(chart.trendLines()->goalLine->count(), 6u);
    EXPECT_EQ(chart.trendLines()->goalLine->y(5), 6);
    // A goal whose products leave the double range has no point where they do: a day's goal of
    // 1e308 is drawn at the loads' first points only, and the axis stays finite.
    chart.setGoal(1e308);
    const std::shared_ptr<const LineSeries> huge = chart.trendLines()->goalLine;
    ASSERT_EQ(huge->count(), 2u);
    EXPECT_EQ(huge->x(0), 0);
    EXPECT_EQ(huge->x(1), 3);
    EXPECT_EQ(chart.axisRange(Axis::Left).max, 1e308);
    EXPECT_FALSE(chart.pictureImage().isNull());
}

TEST_F(ChartGoal, APeriodViewMarksEachBarWithItsPeriodsGoal)
{
    // A second month, of one point, so that the marks differ.
    chart.series().append(5, 5, u"5", Day("2026-04-01"));
    chart.setGoal(10);
    chart.setView(PeriodKind::Month);
    const std::shared_ptr<const PeriodBars> bars = chart.periodBars();
    ASSERT_EQ(bars->series.count(), 2u);
    // March: seven days that hold a line, the two without a figure among them; April one.
    EXPECT_EQ(bars->goalMarkOf(0, 10), 70);
    EXPECT_EQ(bars->goalMarkOf(1, 10), 10);
    // March's mark stands on its bar of 150; April's above its bar of 5.
    const QImage image = chart.pictureImage().convertToFormat(QImage::Format_RGB32);
    const ChartLayout& layout = chart.currentLayout();
    const int marchX = static_cast<int>(std::lround(double(layout.bottomMap.toPixel(0))));
    int onMark = 0;
    for (int y = goalRow(70) - 1; y <= goalRow(70) + 1; ++y)
        for (int dx = -10; dx <= 10; ++dx)
            onMark += QColor(image.pixel(marchX + dx, y)) == goalLineColor() ? 1 : 0;
    EXPECT_GT(onMark, 4);
    // Short: nothing of it halfway between the bars.
    const int between = static_cast<int>(std::lround(double(layout.bottomMap.toPixel(0.5))));
    EXPECT_NE(QColor(image.pixel(between, goalRow(70))), goalLineColor());
    // A mark above every bar widens the automatic left axis, with the bars' room above it.
    chart.setGoal(100);
    EXPECT_GT(chart.axisRange(Axis::Left).max, 700);
    // A weekday's bar is a day's average: its mark is the goal itself.
    chart.setView(PeriodKind::Weekday);
    EXPECT_EQ(chart.periodBars()->goalMarkOf(0, 10), 10);
}

}  // namespace
