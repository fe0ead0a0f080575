// The keyboard cursor: its keys, its selection, the view it keeps the point in, what drops it, and
// what assistive technology hears of it.
#include "chart/ChartAccessible.h"
#include "chart/LineChartWidget.h"
#include "logic/DayOfLine.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

// Texts print as text when a comparison fails.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Sixty days from 01.01.2026 to 01.03.2026 (point 30 is 31.01, 31 is 01.02, 59 is 01.03), one
// point each, labelled "p0" to "p59"; the lowest Y is point 56's and the highest point 23's.
class Cursor : public ::testing::Test {
protected:
    // Point i gets Y ((i + 5) * 37) % 61 + 1. Because 37 and 61 share no factor, the sixty Y
    // values are all different: point 56 gives 61 * 37 % 61 + 1 = 1, and point 23 gives 1036 % 61
    // + 1 = 61. The residues taken are every one but 37 * 4 % 61 = 26, so the sum is 1830 - 26 +
    // 60 = 1864, which is the Σ the summary test expects.
    void SetUp() override
    {
        // Each point is one day after the one before, so point i falls on 01.01.2026 plus i days.
        const DayNumber first = *DayNumberOf({2026, 1, 1});
        for (int i = 0; i < 60; ++i)
            chart.series().append(i, ((i + 5) * 37) % 61 + 1, QStringLiteral("p%1").arg(i), first + i);
        // The expected texts below, such as 30.01.2026 and «март 2026», are in this locale's form.
        chart.setDateLocale(QLocale(QLocale::Russian, QLocale::Russia));
        // The window must be active and the chart focused before any test runs, because the
        // accessibility test expects the cursor to be the focused child. The ASSERTs stop the test
        // if the platform will not activate the window.
        chart.resize(600, 400);
        chart.show();
        chart.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&chart));
        chart.setFocus();
        ASSERT_TRUE(chart.hasFocus());
        // The plot rectangle is read only after the resize, so column() and the clicks at its
        // centre land inside the plot as laid out at 600x400.
        plot = chart.plotArea();
    }
    // A key as a platform hands it over: with its text, its place on the keyboard and its time.
    void key(int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {}, quint32 scanCode = 0,
             quint64 timestampMs = 0)
    {
        // The event is built by hand because it has to carry a native scan code and a timestamp.
        // Press and release share the timestamp, and sendEvent delivers both at once, before key()
        // returns.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
        press.setTimestamp(timestampMs);
        QApplication::sendEvent(&chart, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, scanCode, 0, 0, text);
        release.setTimestamp(timestampMs);
        QApplication::sendEvent(&chart, &release);
    }
    AxisRange x() const { return chart.axisRange(Axis::Bottom); }
    // Maps an X value to its pixel on the current bottom scale, rounded to the nearest whole
    // pixel, at the plot's vertical middle so that mouse events fall inside the plot.
    QPoint column(double pointX) const
    {
        return {int(std::lround(chart.currentLayout().bottomMap.toPixel(pointX))), plot.center().y()};
    }

    LineChartWidget chart;
    QRect plot;
};

TEST_F(Cursor, EnterPutsTheReadoutOnThePointNearestTheMiddle)
{
    EXPECT_FALSE(chart.cursorPoint());
    QTest::keyClick(&chart, Qt::Key_Return);
    // X 0 to 59: the middle, 29.5, is as near 29 as 30, and the earlier is taken.
    ASSERT_EQ(chart.cursorPoint(), 29u);
    EXPECT_EQ(chart.readoutPoint(), 29u);
    // The readout starts with one more than the point's index: 30 for point 29. The other expected
    // texts do the same.
    EXPECT_EQ(chart.readoutText(), "30, 30.01.2026: p29");
    // Point 29 is already in view, so placing the cursor there does not pan.
    EXPECT_TRUE(chart.isAutomatic(Axis::Bottom)) << "nothing moves";
    QTest::keyClick(&chart, Qt::Key_Escape);
    EXPECT_FALSE(chart.cursorPoint());
    EXPECT_FALSE(chart.readoutPoint());
    QTest::keyClick(&chart, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(chart.cursorPoint(), 29u) << "the keypad's Enter too";
    // The cursor is hidden first, so the menu entry has to place it afresh rather than find it
    // already at 29.
    chart.hideCursor();
    chart.cursorAction()->trigger();
    EXPECT_EQ(chart.cursorPoint(), 29u) << "and the menu's entry";
}

TEST_F(Cursor, EachKeyTakesItToItsPoint)
{
    // Each row starts from the cursor at 29. Ctrl moves six points, a tenth of the sixty in view.
    // Scan codes 34 and 35 go to the lowest and the highest visible point (56 and 23), whatever
    // character the layout gives. With scan code 0, the bracket or letter itself decides. A
    // bracket at another scan code, and keys with no step of their own, leave the cursor at 29.
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        quint32 scanCode;
        std::size_t point;
    } rows[] = {
        {"right", Qt::Key_Right, {}, {}, 0, 30},
        {"left", Qt::Key_Left, {}, {}, 0, 28},
        {"keypad_right", Qt::Key_Right, Qt::KeypadModifier, {}, 0, 30},
        {"ctrl_right_a_tenth_of_sixty_in_view", Qt::Key_Right, Qt::ControlModifier, {}, 0, 35},
        {"ctrl_left", Qt::Key_Left, Qt::ControlModifier, {}, 0, 23},
        {"page_down_to_the_first_of_february", Qt::Key_PageDown, {}, {}, 0, 31},
        {"page_up_from_the_first_month_to_the_first_point", Qt::Key_PageUp, {}, {}, 0, 0},
        {"home", Qt::Key_Home, {}, {}, 0, 0},
        {"end", Qt::Key_End, {}, {}, 0, 59},
        {"latin_left_bracket_by_its_place", Qt::Key_BracketLeft, {}, QStringLiteral("["), 34, 56},
        {"russian_ha_in_the_same_place", 0x0425, {}, QStringLiteral("х"), 34, 56},
        {"german_u_umlaut_in_the_same_place", Qt::Key_Udiaeresis, {}, QStringLiteral("ü"), 34, 56},
        {"latin_right_bracket_by_its_place", Qt::Key_BracketRight, {}, QStringLiteral("]"), 35, 23},
        {"russian_hard_sign_in_the_same_place", 0x042A, {}, QStringLiteral("ъ"), 35, 23},
        {"right_bracket_without_a_place", Qt::Key_BracketRight, {}, QStringLiteral("]"), 0, 23},
        {"russian_ha_without_a_place", 0x0425, {}, QStringLiteral("х"), 0, 56},
        {"a_bracket_elsewhere_on_the_keyboard_is_no_key", Qt::Key_BracketLeft, {}, QStringLiteral("["), 20, 29},
        {"up_does_nothing", Qt::Key_Up, {}, {}, 0, 29},
        {"down_does_nothing", Qt::Key_Down, {}, {}, 0, 29},
        {"alt_right_is_not_a_step", Qt::Key_Right, Qt::AltModifier, {}, 0, 29},
        {"ctrl_home_is_not_a_step", Qt::Key_Home, Qt::ControlModifier, {}, 0, 29},
    };
    // The cursor is hidden and Enter pressed again for each row, so every row measures its key
    // from point 29.
    for (const auto& row : rows) {
        chart.hideCursor();
        QTest::keyClick(&chart, Qt::Key_Return);
        ASSERT_EQ(chart.cursorPoint(), 29u) << row.name;
        // Keys the window's shortcuts may claim go through them, as a platform's would.
        if (row.text.isEmpty())
            QTest::keyClick(&chart, Qt::Key(row.key), row.modifiers);
        else
            key(row.key, row.modifiers, row.text, row.scanCode);
        EXPECT_EQ(chart.cursorPoint(), row.point) << row.name;
        EXPECT_EQ(chart.readoutPoint(), row.point) << row.name;
        // Every row keeps the automatic ranges: all sixty points stay in view, so no key needs to
        // scroll.
        EXPECT_TRUE(chart.isAutomatic(Axis::Bottom) && chart.isAutomatic(Axis::Left)) << row.name << ": every point is in view";
    }
}

TEST_F(Cursor, WithoutTheCursorTheKeysPanAndHomeRestores)
{
    // With no cursor, the same arrow key moves the view instead, and Home gives it back to the
    // automatic range without placing a cursor.
    QTest::keyClick(&chart, Qt::Key_Right);
    EXPECT_FALSE(chart.isAutomatic(Axis::Bottom)) << "the arrow pans";
    QTest::keyClick(&chart, Qt::Key_Home);
    EXPECT_TRUE(chart.isAutomatic(Axis::Bottom)) << "Home restores";
    EXPECT_FALSE(chart.cursorPoint());
    QTest::keyClick(&chart, Qt::Key_Return);
    QTest::keyClick(&chart, Qt::Key_Escape);
    QTest::keyClick(&chart, Qt::Key_Left);
    EXPECT_FALSE(chart.isAutomatic(Axis::Bottom)) << "once the cursor goes, the arrows pan again";
}

TEST_F(Cursor, ShiftSelectsWhatTheSameShiftDragSelects)
{
    // Points 29 to 32 with the keys.
    QTest::keyClick(&chart, Qt::Key_Return);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&chart, Qt::Key_Right, Qt::ShiftModifier);
    // Three Shift+Right steps from 29 select points 29 to 32, four points, which is the n = 4
    // checked below.
    EXPECT_EQ(chart.cursorPoint(), 32u);
    const QStringList byKeys = chart.statisticsText();
    EXPECT_EQ(byKeys.value(0), "30.01.2026 – 02.02.2026");
    EXPECT_EQ(byKeys.value(1), "n = 4");
    // Shift back over the start: the selection turns about where Shift began.
    QTest::keyClick(&chart, Qt::Key_Left);
    QTest::keyClick(&chart, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&chart, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(chart.statisticsText().value(0), "30.01.2026 – 01.02.2026") << "a plain step starts the next selection afresh";

    chart.clearSelection();
    // Dragging from X 28.5 to 32.5 covers exactly points 29 to 32, the same points the keys
    // selected, so the statistics texts must match.
    const QPoint from = column(28.5);
    const QPoint to = column(32.5);
    QTest::mousePress(&chart, Qt::LeftButton, Qt::ShiftModifier, from);
    QTest::mouseMove(&chart, to);
    QTest::mouseRelease(&chart, Qt::LeftButton, Qt::ShiftModifier, to);
    EXPECT_EQ(chart.statisticsText(), byKeys);
}

TEST_F(Cursor, EscapeDropsTheSelectionThenTheCursorAndAClickBoth)
{
    QTest::keyClick(&chart, Qt::Key_Return);
    // Shift+End selects from 29 to 59 and moves the cursor to 59. That is why the cursor is still
    // at 59 once the first Escape has dropped only the selection.
    QTest::keyClick(&chart, Qt::Key_End, Qt::ShiftModifier);
    ASSERT_TRUE(chart.selection());
    QTest::keyClick(&chart, Qt::Key_Escape);
    EXPECT_FALSE(chart.selection());
    EXPECT_EQ(chart.cursorPoint(), 59u);
    QTest::keyClick(&chart, Qt::Key_Escape);
    EXPECT_FALSE(chart.cursorPoint());

    QTest::keyClick(&chart, Qt::Key_Return);
    QTest::keyClick(&chart, Qt::Key_Home, Qt::ShiftModifier);
    ASSERT_TRUE(chart.selection());
    // A plain click inside the plot drops the selection and the cursor together.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, plot.center());
    EXPECT_FALSE(chart.selection());
    EXPECT_FALSE(chart.cursorPoint());
}

TEST_F(Cursor, AMoveOfThePointerTakesTheReadoutUntilTheNextKey)
{
    QTest::keyClick(&chart, Qt::Key_Return);
    // The pointer takes the readout to point 10, while the cursor stays at 29.
    QTest::mouseMove(&chart, column(10));
    EXPECT_EQ(chart.readoutPoint(), 10u);
    EXPECT_EQ(chart.cursorPoint(), 29u);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&chart);
    // The cursor is the chart's last accessible child, and its name still gives point 29 while the
    // readout shows point 10.
    EXPECT_EQ(accessible->child(accessible->childCount() - 1)->text(QAccessible::Name), "30, 30.01.2026: p29")
        << "the cursor keeps its name";
    QTest::keyClick(&chart, Qt::Key_Right);
    EXPECT_EQ(chart.readoutPoint(), 30u);
}

TEST_F(Cursor, ZoomedInBetweenTwoPointsTheReadoutNamesBoth)
{
    // Ninety notches about the middle of points 20 and 21 (21.01 and 22.01): no point is left in view.
    for (int notch = 0; notch < 90; ++notch)
        chart.zoomAtPixel(column(20.5), wheelZoomFactor(120));
    ASSERT_GT(x().min, 20.0);
    ASSERT_LT(x().max, 21.0);
    QTest::mouseMove(&chart, plot.center());
    EXPECT_FALSE(chart.readoutPoint());
    // With no point in view, the readout names the two points on either side, again one more than
    // each index.
    EXPECT_EQ(chart.readoutText(), "21 (21.01.2026) | 22 (22.01.2026)");
    // With «Даты» the bottom axis writes the day the view lies in, under the middle of the plot.
    EXPECT_TRUE(chart.currentLayout().bottomLabels.empty()) << "no point's text is in view";
    chart.datesAction()->trigger();
    const ChartLayout& layout = chart.currentLayout();
    ASSERT_EQ(layout.bottomLabels.size(), 1u);
    EXPECT_EQ(layout.bottomLabels.front().text, "21.01.2026");
    // The single date label sits within one pixel of the plot's horizontal middle.
    EXPECT_NEAR(layout.bottomLabels.front().positionPx, (layout.plot.left() + layout.plot.right()) / 2.0, 1);
    // Out again until a point shows: the readout names it.
    chart.restoreAutoScale();
    QTest::mouseMove(&chart, column(10));
    EXPECT_EQ(chart.readoutPoint(), 10u);
    EXPECT_EQ(chart.readoutText(), "11, 11.01.2026: p10");
}

TEST_F(Cursor, TheViewScrollsWithoutZoomingABurstOfKeysOneStepBack)
{
    // Points 20 to 30 or so in view.
    chart.zoomToRect(QRect(column(20), column(30) + QPoint(0, 0)).adjusted(0, -plot.height() / 2 + 1, 0, plot.height() / 2 - 1));
    const AxisRange zoomed = x();
    const double span = zoomed.max - zoomed.min;
    ASSERT_LT(span, 12);
    const std::size_t steps = chart.viewHistory().position();
    QTest::keyClick(&chart, Qt::Key_Return);
    const std::size_t start = *chart.cursorPoint();
    // Twenty presses 40 ms apart, as a held key repeats: the view follows, one step of the history.
    for (int i = 0; i < 20; ++i)
        key(Qt::Key_Right, {}, {}, 0, 1000 + 40 * i);
    ASSERT_EQ(chart.cursorPoint(), start + 20);
    EXPECT_GE(x().max, static_cast<double>(start + 20));
    EXPECT_LE(x().min, static_cast<double>(start + 20));
    EXPECT_NEAR(x().max - x().min, span, 1e-9) << "never a zoom";
    EXPECT_EQ(chart.viewHistory().position(), steps + 1);
    // A key a second later is a step of its own.
    key(Qt::Key_Home, {}, {}, 0, 5000);
    EXPECT_EQ(chart.cursorPoint(), 0u);
    EXPECT_LE(x().min, 0.0);
    EXPECT_EQ(chart.viewHistory().position(), steps + 2);
    chart.goBack();
    chart.goBack();
    EXPECT_EQ(x(), zoomed);
}

TEST_F(Cursor, GoesWithItsPointButNotWithNewPoints)
{
    QTest::keyClick(&chart, Qt::Key_Return);
    chart.series().append(60, 5, u"p60");
    EXPECT_EQ(chart.cursorPoint(), 29u) << "new points leave it";
    // The cursor is dropped even though point 29 lies below 40: after a removal, the points are
    // treated as other points.
    chart.removePointsFrom(40);
    EXPECT_FALSE(chart.cursorPoint()) << "points read again are other points";
    QTest::keyClick(&chart, Qt::Key_Return);
    chart.setView(PeriodKind::Month);
    EXPECT_FALSE(chart.cursorPoint()) << "a view switch";
    QTest::keyClick(&chart, Qt::Key_Return);
    chart.clearAction()->trigger();
    EXPECT_FALSE(chart.cursorPoint()) << "clearing";
    EXPECT_FALSE(chart.readoutPoint());
    QTest::keyClick(&chart, Qt::Key_Return);
    // An empty chart has no point to put the cursor on, so Enter leaves none, and the arrows go
    // back to panning.
    EXPECT_FALSE(chart.cursorPoint()) << "on an empty chart Enter does nothing";
    QTest::keyClick(&chart, Qt::Key_Right);
    EXPECT_FALSE(chart.isAutomatic(Axis::Bottom)) << "and the arrows pan";
}

TEST_F(Cursor, InAPeriodViewPageUpAndDownStepOnePeriod)
{
    chart.setView(PeriodKind::Month);
    // The sixty days span January, February and one day of March, so the month view has three
    // points. Enter takes the middle one, index 1.
    ASSERT_EQ(chart.shownSeries().count(), 3u);
    QTest::keyClick(&chart, Qt::Key_Return);
    EXPECT_EQ(chart.cursorPoint(), 1u);
    QTest::keyClick(&chart, Qt::Key_PageUp);
    EXPECT_EQ(chart.cursorPoint(), 0u);
    QTest::keyClick(&chart, Qt::Key_PageDown);
    QTest::keyClick(&chart, Qt::Key_PageDown);
    EXPECT_EQ(chart.cursorPoint(), 2u);
    // Point 2 is March, and its readout starts with the Russian month name.
    EXPECT_TRUE(chart.readoutText().startsWith(QStringLiteral("март 2026: "))) << chart.readoutText().toStdString();
}

struct HeardEvent {
    QAccessible::Event type;
    QString name;
};
// rememberEvent captures nothing, so the events are kept in this namespace-level vector. Each test
// clears it before it listens.
std::vector<HeardEvent> heardEvents;

void rememberEvent(QAccessibleEvent& event)
{
    QAccessibleInterface* target = event.accessibleInterface();
    // The name is read when the event arrives, so each entry keeps the name the cursor had at that
    // step. A null target gives an empty name.
    heardEvents.push_back({event.type(), target != nullptr ? target->text(QAccessible::Name) : QString()});
}

TEST_F(Cursor, AssistiveTechnologyHearsTheCursorAsTheChartsFocusedChild)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_NE(accessible, nullptr);
    // The child count is taken before the cursor exists, so the cursor's index must equal this
    // count.
    const int children = accessible->childCount();
    listenToChartAccessibility(rememberEvent);
    heardEvents.clear();
    QTest::keyClick(&chart, Qt::Key_Return);
    QTest::keyClick(&chart, Qt::Key_Right);
    QTest::keyClick(&chart, Qt::Key_Right, Qt::ShiftModifier);
    // The listener is removed before the checks, so querying the interface below adds no events to
    // the list.
    listenToChartAccessibility({});

    ASSERT_EQ(accessible->childCount(), children + 1) << "the cursor, and no child a point";
    QAccessibleInterface* cursor = accessible->child(children);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(accessible->indexOfChild(cursor), children);
    EXPECT_EQ(cursor->parent(), accessible);
    EXPECT_EQ(cursor->text(QAccessible::Name), "32, 01.02.2026: p31");
    // The cursor's description is the selection's statistics, one line of the statistics text per
    // line.
    EXPECT_EQ(cursor->text(QAccessible::Description), chart.statisticsText().join(u'\n'));
    EXPECT_EQ(accessible->focusChild(), cursor);
    EXPECT_TRUE(cursor->state().focused);
    std::vector<QString> focused;
    std::vector<QString> named;
    for (const HeardEvent& event : heardEvents) {
        if (event.type == QAccessible::Focus)
            focused.push_back(event.name);
        if (event.type == QAccessible::NameChanged)
            named.push_back(event.name);
    }
    const std::vector<QString> points = {"30, 30.01.2026: p29", "31, 31.01.2026: p30", "32, 01.02.2026: p31"};
    // Enter, Right and Shift+Right each give one focus event and one name change, for points 29,
    // 30 and 31 in turn.
    EXPECT_EQ(focused, points);
    EXPECT_EQ(named, points);

    QTest::keyClick(&chart, Qt::Key_Escape);
    QTest::keyClick(&chart, Qt::Key_Escape);
    EXPECT_EQ(accessible->childCount(), children);
}

TEST_F(Cursor, TheSummaryTellsTheDaysTheExtremesTheAverageAndTheKeys)
{
    // Comma as the decimal sign and space as the group separator give the «31,0666666666667»
    // average (1864 / 60) in the summary.
    chart.setNumberSeparators(u',', u' ');
    const QString summary = QAccessible::queryAccessibleInterface(&chart)->text(QAccessible::Description);
    // Point 56 gives the minimum 1 on 26.02.2026, and point 23 gives the maximum 61 on 24.01.2026.
    EXPECT_EQ(summary,
              "Точек: 60. 01.01.2026 – 01.03.2026; n = 60; Σ = 1864; x̄ = 31,0666666666667; min = 1 (26.02.2026); max = 61 (24.01.2026). "
              "По горизонтали от 0 до 59, по вертикали от 1 до 61. "
              "Enter — курсор, стрелки — по точкам, Page Up и Page Down — по месяцам, Home и End — к первой и последней, "
              "[ и ] — к наименьшей и наибольшей видимой, Shift — выделение, Escape — выход.");
    chart.clearPoints();
    EXPECT_EQ(chart.accessibleSummary(), "График пуст: точек нет.");
}

// A screen reader keeps what it was told of the chart until told that it changed: points arriving
// (a load) tell it once, however many come at once, whether or not the view changes with them.
TEST_F(Cursor, NewPointsTellAssistiveTechnologyThatTheSummaryChanged)
{
    // The interface is asked for first, so anything its creation sends comes before the list is
    // cleared and the listener is set.
    QAccessible::queryAccessibleInterface(&chart);
    heardEvents.clear();
    listenToChartAccessibility(rememberEvent);
    const auto told = [] {
        return std::count_if(heardEvents.begin(), heardEvents.end(),
                             [](const HeardEvent& event) { return event.type == QAccessible::DescriptionChanged; });
    };
    const std::size_t before = chart.series().count();
    // A hundred points are appended one call at a time, starting at the next free X.
    for (std::size_t i = 0; i < 100; ++i)
        chart.series().append(double(before + i), 5, u"p");
    // The description change arrives later, not during the appends, so the test waits up to five
    // seconds for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return told() == 1; }, 5000)) << "told() == 1";
    // The extra 600 ms show that no second change follows for the same hundred points.
    QTest::qWait(600);
    EXPECT_EQ(told(), 1) << "once for the hundred points";
    chart.clearPoints();
    // Clearing the chart is a change of its own and is told once more.
    EXPECT_TRUE(QTest::qWaitFor([&] { return told() == 2; }, 5000)) << "told() == 2";
    listenToChartAccessibility({});
}

}
