// A chart used every way and then reset is a fresh one: the same properties, the same picture, and
// the same answers to the same input afterwards.
#include "chart/LineChartWidget.h"
#include "logic/DayOfLine.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

void wheel(LineChartWidget& chart, QPoint at, int angleDelta, QPoint pixelDelta, quint64 timestampMs)
{
    QWheelEvent event(at, chart.mapToGlobal(at), pixelDelta, QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    event.setTimestamp(timestampMs);
    QApplication::sendEvent(&chart, &event);
}

void restOn(LineChartWidget& chart, QPoint at)
{
    QHelpEvent event(QEvent::ToolTip, at, chart.mapToGlobal(at));
    QApplication::sendEvent(&chart, &event);
}

QImage render(LineChartWidget& chart)
{
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    chart.render(&image);
    return image;
}

// Everything the chart lets a caller see, as text, one property a line.
std::string describe(const LineChartWidget& chart)
{
    QString text;
    for (const Axis axis : AllAxes) {
        const AxisRange range = chart.axisRange(axis);
        text += QStringLiteral("axis %1: %2 .. %3 automatic %4\n")
                    .arg(int(axis))
                    .arg(range.min, 0, 'g', 17)
                    .arg(range.max, 0, 'g', 17)
                    .arg(chart.isAutomatic(axis));
    }
    const LineSeries& series = chart.series();
    text += QStringLiteral("points %1, X is index %2\n").arg(series.count()).arg(series.xIsIndex());
    text += QStringLiteral("history %1 at %2\n").arg(chart.viewHistory().size()).arg(chart.viewHistory().position());
    text += QStringLiteral("readout %1 '%2'\n").arg(chart.readoutPoint().value_or(-1)).arg(chart.readoutText());
    text += QStringLiteral("separators '%1' '%2', title '%3'\n")
                .arg(chart.numberSeparators().decimal)
                .arg(chart.numberSeparators().group)
                .arg(chart.titleText());
    text += QStringLiteral("focus %1, menu shown %2\n").arg(chart.hasFocus()).arg(chart.contextMenu()->isVisible());
    text += QStringLiteral("dates in %1, X labels dates %2, dates checked %3, texts checked %4\n")
                .arg(chart.dateLocale().name())
                .arg(chart.xLabelsAreDates())
                .arg(chart.datesAction()->isChecked())
                .arg(chart.pointTextsAction()->isChecked());
    text += QStringLiteral("view %1\n").arg(chart.view() ? int(*chart.view()) : -1);
    for (const QAction* action : chart.contextMenu()->actions())
        if (action->menu() != nullptr)
            for (const QAction* entry : action->menu()->actions())
                text += QStringLiteral("entry '%1' of '%2' enabled %3 checked %4\n")
                            .arg(entry->text(), action->text())
                            .arg(entry->isEnabled())
                            .arg(entry->isChecked());
    if (const auto selection = chart.selection())
        text += QStringLiteral("selection %1 .. %2\n").arg(selection->first).arg(selection->second);
    text += chart.statisticsText().join(u'|') + u'\n';
    text += chart.accessibleSummary() + u'\n';
    for (const QAction* action : chart.contextMenu()->actions())
        text += QStringLiteral("action '%1' enabled %2 checked %3 visible %4\n")
                    .arg(action->text())
                    .arg(action->isEnabled())
                    .arg(action->isChecked())
                    .arg(action->isVisible());
    return text.toStdString();
}

// Points a day apart from 1 March 2024, so that the bottom axis can be written as dates.
void addPoints(LineChartWidget& chart, int count, int firstX = 0)
{
    const DayNumber first = *DayNumberOf(CalendarDate{2024, 3, 1});
    for (int i = firstX; i < firstX + count; ++i)
        chart.series().append(i, (i * 37) % 11, QStringLiteral("p%1").arg(i), first + i);
}

// Used every way: points not at their index, separators, a title, dates in Russian on the bottom
// axis, the visible part's statistics, a selection, the view by months, zooms, a drag zoom, a scroll, a step back, and
// at the end a readout shown or a left drag under way (a press hides the readout).
void useEveryWay(LineChartWidget& used, bool endInADrag)
{
    used.setNumberSeparators(u',', u' ');
    used.setTitleText(QStringLiteral("Used"));
    used.setDateLocale(QLocale(QLocale::Russian, QLocale::Russia));
    used.setXLabelsAreDates(true);
    used.visibleStatisticsAction()->setChecked(true);
    used.series().append(0.5, 3, u"a");
    addPoints(used, 30, 1);
    const QRect plot = used.plotArea();
    QTest::mousePress(&used, Qt::LeftButton, Qt::ShiftModifier, plot.center() - QPoint(30, 0));
    QTest::mouseMove(&used, plot.center() + QPoint(30, 0));
    QTest::mouseRelease(&used, Qt::LeftButton, Qt::ShiftModifier, plot.center() + QPoint(30, 0));
    ASSERT_TRUE(used.selection().has_value());
    used.setView(PeriodKind::Month);
    wheel(used, plot.center(), 120, {}, 1000);
    used.zoomPercent(105);
    QTest::mousePress(&used, Qt::LeftButton, {}, plot.topLeft() + QPoint(20, 20));
    QTest::mouseMove(&used, plot.center() + QPoint(30, 30));
    QTest::mouseRelease(&used, Qt::LeftButton, {}, plot.center() + QPoint(30, 30));
    wheel(used, plot.center(), 12, QPoint(7, -4), 2000);
    used.goBack();
    ASSERT_TRUE(used.forwardAction()->isEnabled());
    ASSERT_EQ(used.view(), PeriodKind::Month);
    if (endInADrag) {
        QTest::mousePress(&used, Qt::LeftButton, {}, plot.topLeft() + QPoint(10, 10));
        QTest::mouseMove(&used, plot.center());
    } else {
        for (int x = used.plotArea().left(); x <= used.plotArea().right() && !used.readoutPoint(); ++x)
            restOn(used, QPoint(x, plot.center().y()));
        ASSERT_TRUE(used.readoutPoint().has_value());
    }
}

TEST(LineChartWidget, ResetLeavesItAsAFreshOne)
{
    for (const bool endInADrag : {false, true}) {
        SCOPED_TRACE(endInADrag ? "used until a drag" : "used until a readout");
        LineChartWidget fresh;
        LineChartWidget used;
        // Neither is shown, as in the fuzz target: two windows would take the focus from each other.
        fresh.resize(420, 300);
        used.resize(420, 300);
        useEveryWay(used, endInADrag);
        if (HasFatalFailure())
            return;
        const QRect plot = used.plotArea();
        ASSERT_TRUE(render(used) != render(fresh));

        used.resetToFresh();
        EXPECT_EQ(describe(used), describe(fresh));
        EXPECT_TRUE(render(used) == render(fresh)) << "no points, title, rubber band or readout left";

        // The same input to both from here gives the same chart at every step: a drag or step left
        // over from before the reset would show here.
        const std::vector<std::pair<const char*, std::function<void(LineChartWidget&)>>> steps = {
            {"points", [](LineChartWidget& c) { addPoints(c, 12); }},
            {"a release where the held press would end a drag",
             [&](LineChartWidget& c) { QTest::mouseRelease(&c, Qt::LeftButton, {}, plot.center() + QPoint(40, 40)); }},
            {"a right release", [&](LineChartWidget& c) { QTest::mouseRelease(&c, Qt::RightButton, {}, plot.center()); }},
            {"a notch soon after the last one", [&](LineChartWidget& c) { wheel(c, plot.center(), 120, {}, 1100); }},
            {"another", [&](LineChartWidget& c) { wheel(c, plot.center(), 120, {}, 1200); }},
            {"a rest on a point", [&](LineChartWidget& c) { restOn(c, plot.center()); }},
            {"a step back", [](LineChartWidget& c) { c.goBack(); }},
            {"a drag zoom",
             [&](LineChartWidget& c) {
                 QTest::mousePress(&c, Qt::LeftButton, {}, plot.topLeft() + QPoint(25, 25));
                 QTest::mouseMove(&c, plot.center() + QPoint(20, 20));
                 QTest::mouseRelease(&c, Qt::LeftButton, {}, plot.center() + QPoint(20, 20));
             }},
            {"Home", [](LineChartWidget& c) { QTest::keyClick(&c, Qt::Key_Home); }},
        };
        for (const auto& [name, step] : steps) {
            SCOPED_TRACE(name);
            step(fresh);
            step(used);
            EXPECT_EQ(describe(used), describe(fresh));
            EXPECT_TRUE(render(used) == render(fresh));
        }
    }
}

}
