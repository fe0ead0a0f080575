// The chart's controls around its drag zoom: the wheel, the touchpad, the readout at the pointer,
// the keys, the context menu, the clipboard and what assistive technology reads.
#include "chart/LineChartWidget.h"
#include "logic/DayOfLine.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Compares both ends of a range with a tolerance that scales with the expected span. For the
// default factor of 1e-12 and an expected range of 0 to 10 the tolerance is 1e-11. An expected
// span of zero makes the comparison exact.
void expectRange(AxisRange actual, AxisRange expected, double relative = 1e-12)
{
    // The tolerance is relative so that rounding left by pan and zoom arithmetic passes on ranges
    // of any size.
    const double tolerance = relative * (expected.max - expected.min);
    EXPECT_NEAR(actual.min, expected.min, tolerance);
    EXPECT_NEAR(actual.max, expected.max, tolerance);
}

// X 0 to 10 and Y 0 to 100: points (i, 10 i), labelled "p0" to "p10".
class Interaction : public ::testing::Test {
protected:
    // Each test starts from eleven points on an exposed window of a fixed size, so mouse events
    // reach it and grab() draws it.
    void SetUp() override
    {
        // Points (i, 10 i) give automatic ranges of X 0 to 10 and Y 0 to 100, which the tests'
        // expected numbers rely on.
        for (int i = 0; i <= 10; ++i)
            chart.series().append(i, i * 10, QStringLiteral("p%1").arg(i));
        chart.resize(500, 360);
        chart.show();
        // Without an exposed window the pixel and event checks would mean nothing, so the test
        // stops here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
        // This rectangle is cached after resize and show; tests that change the layout later read
        // chart.plotArea() again.
        plot = chart.plotArea();
    }
    // Sends one wheel event at once, with angle and pixel deltas kept apart. The timestamp lets
    // tests place notches closer or further apart in time.
    void wheel(QPointF at, QPoint angleDelta, QPoint pixelDelta = {}, quint64 timestampMs = 0,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The event has no scroll phase and no inverted direction, so only the deltas and the
        // modifiers steer what the chart does.
        QWheelEvent event(at, chart.mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        event.setTimestamp(timestampMs);
        QApplication::sendEvent(&chart, &event);
    }
    // Sends a two-finger native gesture at a point. For a zoom gesture the value works as a change
    // of spread: 1.0 halves the spans and -0.5 then doubles them back, as the first test shows.
    void pinch(QPointF at, double value, Qt::NativeGestureType type = Qt::ZoomNativeGesture)
    {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at, chart.mapToGlobal(at),
                                  value, QPointF());
        QApplication::sendEvent(&chart, &event);
    }
    // A press, one move and a release with the left button, which the chart takes as a rubber-band
    // zoom of the rectangle between them.
    void leftDrag(QPoint from, QPoint to)
    {
        QTest::mousePress(&chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(&chart, to);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, to);
    }
    // Shorthands for the bottom and left axes, the only ones the mouse zooms.
    AxisRange x() const { return chart.axisRange(Axis::Bottom); }
    AxisRange y() const { return chart.axisRange(Axis::Left); }

    LineChartWidget chart;
    QRect plot;
};

TEST_F(Interaction, TheWheelAndThePinchKeepTheValueUnderThePointer)
{
    // One way of zooming, with the pointer's position and the spans expected after it.
    struct Row {
        const char* name;
        QPoint at;
        // Takes the pointer position so that each row zooms about its own point.
        std::function<void(QPoint)> zoom;
        // The spans of X and Y after it.
        double xSpan;
        double ySpan;
    };
    // The lambdas capture the fixture by reference and call its helpers on the shown chart.
    const Row rows[] = {
        // One notch away from the user shows nine tenths of each span.
        {"a wheel notch", plot.topLeft() + QPoint(plot.width() / 3, plot.height() / 5), [&](QPoint at) { wheel(at, {0, 120}); }, 9, 90},
        // The fingers' spread doubled: half of each span.
        {"a pinch", plot.center(), [&](QPoint at) { pinch(at, 1.0); }, 5, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the automatic 0 to 10 and 0 to 100, whatever the row before left
        // behind.
        chart.restoreAutoScale();
        const ChartLayout before = chart.currentLayout();
        // The values under the pointer are read before the zoom. Afterwards their pixels must sit
        // within one pixel of the pointer.
        const double xValue = double(before.bottomMap.toValue(row.at.x()));
        const double yValue = double(before.leftMap.toValue(row.at.y()));
        row.zoom(row.at);
        const ChartLayout after = chart.currentLayout();
        EXPECT_NEAR(double(after.bottomMap.toPixel(xValue)), row.at.x(), 1.0);
        EXPECT_NEAR(double(after.leftMap.toPixel(yValue)), row.at.y(), 1.0);
        // One notch keeps nine tenths: 10 becomes 9 and 100 becomes 90. The pinch of 1.0 gives 5
        // and 50.
        EXPECT_NEAR(x().max - x().min, row.xSpan, 1e-12);
        EXPECT_NEAR(y().max - y().min, row.ySpan, 1e-12);
        EXPECT_FALSE(chart.isAutomatic(Axis::Bottom));
        // The top axis shows that a zoom touches only the bottom and left axes.
        EXPECT_TRUE(chart.isAutomatic(Axis::Top)) << "only the axes the mouse zooms";
    }
    // The spread halved: back to the whole span.
    pinch(plot.center(), -0.5);
    // A pinch of -0.5 at the centre, where the values are 5 and 50, turns span 5 back into 10, so
    // the range is again 0 to 10.
    expectRange(x(), {0, 10});
    expectRange(y(), {0, 100});
    // Zoomed, the axes keep their ranges as points arrive, until restored.
    wheel(plot.center(), {0, 120});
    const AxisRange zoomedY = y();
    // A point at Y 1000 would widen an automatic axis, but the zoomed axis keeps its range.
    chart.series().append(11, 1000, u"p11");
    EXPECT_EQ(y(), zoomedY);
}

TEST_F(Interaction, PartialWheelDeltasAddUpToANotch)
{
    const QPoint at = plot.center();
    // Eight deltas of 15 add up to 120, one notch, so the spans become 9 and 90 as for a single
    // notch.
    for (int i = 0; i < 8; ++i)
        wheel(at, {0, 15});
    EXPECT_NEAR(x().max - x().min, 9, 1e-12);
    EXPECT_NEAR(y().max - y().min, 90, 1e-12);
}

TEST_F(Interaction, ATouchpadScrollPansLikeARightDrag)
{
    // A second, hidden chart with the same points and size gets a real right drag, so the two
    // results can be compared exactly.
    LineChartWidget dragged;
    for (int i = 0; i <= 10; ++i)
        dragged.series().append(i, i * 10, QStringLiteral("p%1").arg(i));
    // The same size gives the same plot, so a move of 30 pixels stands for the same values on both
    // charts.
    dragged.resize(chart.size());
    const QPoint from = plot.center();
    QTest::mousePress(&dragged, Qt::RightButton, {}, from);
    QTest::mouseMove(&dragged, from + QPoint(30, -20));
    QTest::mouseRelease(&dragged, Qt::RightButton, {}, from + QPoint(30, -20));

    // An angle delta of 36 together with a pixel delta: the result must match the 30, -20 pixel
    // drag and ignore the angle.
    wheel(plot.center(), {0, 36}, {30, -20});
    EXPECT_EQ(x(), dragged.axisRange(Axis::Bottom)) << "the pixels move it, not the angle";
    EXPECT_EQ(y(), dragged.axisRange(Axis::Left));
    // Content moved right and up with the fingers: the view starts left of 0 and below 0.
    EXPECT_LT(x().min, 0);
    EXPECT_LT(y().min, 0);
}

TEST_F(Interaction, ZoomingStopsAtItsLimits)
{
    // The limits' arithmetic is the viewport's; here the widget hands it the points' spans. A wheel
    // spun fast sends many notches in one event: 400 in, then 800 out.
    wheel(plot.center(), {0, 400 * 120});
    // 0.9 to the 400th is about 5e-19, far below the limit, so the span stops at 1e-9 of 10. The Y
    // span stops at 1e-9 of 100, 1e-7.
    EXPECT_NEAR(x().max - x().min, 1e-8, 1e-14) << "a billionth of the points' span of 10";
    EXPECT_NEAR(y().max - y().min, 1e-7, 1e-13);
    // 800 notches out would grow the span by (10/9)^800, so it stops at 1e9 times the points' span
    // of 10.
    wheel(plot.center(), {0, -800 * 120});
    EXPECT_NEAR((x().max - x().min) / 1e10, 1, 1e-9) << "a billion times the points' span";
    // Only finiteness is checked for Y after the zoom out.
    EXPECT_TRUE(std::isfinite(y().min) && std::isfinite(y().max));
}

TEST_F(Interaction, TheReadoutNamesThePointUnderThePointer)
{
    // Which point is nearest is the readout's own arithmetic; here the pointer reaches it through
    // the widget's plot and scale. Points 0 to 10 stand on the plot's left edge, every tenth of it,
    // and its right edge. The readout follows every move, at any height; off the plot it goes.
    QTest::mouseMove(&chart, {plot.left(), plot.center().y()});
    // The readout is the point's number counted from 1, then its label.
    EXPECT_EQ(chart.readoutText(), "1: p0");
    // With automatic X from 0 to 10, one X unit is a tenth of the plot's width in pixels.
    const double columnStep = (plot.right() - plot.left()) / 10.0;
    // 3.4 columns is nearest to point 3, shown as 4. The pointer stands at the plot's top to show
    // that height plays no part.
    QTest::mouseMove(&chart, {int(std::lround(plot.left() + 3.4 * columnStep)), plot.top()});
    EXPECT_EQ(chart.readoutText(), "4: p3");
    // 7.4 columns at the plot's bottom edge picks point 7, shown as 8.
    QTest::mouseMove(&chart, {int(std::lround(plot.left() + 7.4 * columnStep)), plot.bottom()});
    EXPECT_EQ(chart.readoutText(), "8: p7");
    // The view changes under the pointer: the readout names what is there now, about X 3.7.
    chart.zoomAtPixel(QPointF(plot.left(), plot.center().y()), 0.5);
    EXPECT_EQ(chart.readoutText(), "5: p4");
    // Five pixels left of the plot the readout has no point at all.
    QTest::mouseMove(&chart, {chart.plotArea().left() - 5, plot.center().y()});
    EXPECT_FALSE(chart.readoutPoint());
}

TEST_F(Interaction, TheReadoutRingMarksThePoint)
{
    // The ring's dark blue pixels within its reach of the point at X `x`, beside the guide that runs
    // down through its middle.
    const auto ringPixels = [&](int x) {
        // The widget is grabbed as shown, so the pointer's marks are in the picture.
        const QImage image = chart.grab().toImage();
        const ChartLayout layout = chart.currentLayout();
        // The point at index x has Y of 10 x, so its centre pixel comes from both maps.
        const QPoint centre(int(std::lround(double(layout.bottomMap.toPixel(x)))),
                            int(std::lround(double(layout.leftMap.toPixel(10.0 * x)))));
        int count = 0;
        for (int py = centre.y() - 7; py <= centre.y() + 7; ++py)
            for (int px = centre.x() - 7; px <= centre.x() + 7; ++px) {
                // Columns within one pixel of the centre belong to the vertical guide and are
                // skipped, so only the ring is counted.
                if (std::abs(px - centre.x()) <= 1)
                    continue;
                const QColor c = image.pixelColor(px, py);
                // Dark blue: strong blue and weak red and green.
                count += c.blue() > 100 && c.red() < 90 && c.green() < 90;
            }
        return count;
    };
    const double columnStep = (plot.right() - plot.left()) / 10.0;
    // Before the pointer comes near, no ring is drawn at point 5.
    ASSERT_EQ(ringPixels(5), 0);
    QTest::mouseMove(&chart, {int(std::lround(plot.left() + 5 * columnStep)), plot.center().y()});
    ASSERT_EQ(chart.readoutText(), "6: p5");
    const int inTheMiddle = ringPixels(5);
    // The ring around a point in the middle of the plot sets the reference count.
    EXPECT_GT(inTheMiddle, 20);
    // A point on the plot's top right corner keeps its whole ring, over the frame.
    QTest::mouseMove(&chart, {plot.right(), plot.center().y()});
    ASSERT_EQ(chart.readoutText(), "11: p10");
    // At least eight tenths of the middle ring's pixels show that the corner ring is not clipped
    // by the plot.
    EXPECT_GE(ringPixels(10), inTheMiddle * 8 / 10);
}

TEST_F(Interaction, AShiftDragSelectsAStretchUntilEscapeOrAClick)
{
    const double columnStep = (plot.right() - plot.left()) / 10.0;
    // Gives the pixel at X value x, at the plot's mid-height.
    const auto column = [&](double x) { return QPoint(int(std::lround(plot.left() + x * columnStep)), plot.center().y()); };
    // From between points 2 and 3 to between 5 and 6: points 3, 4 and 5; the view stays.
    QTest::mousePress(&chart, Qt::LeftButton, Qt::ShiftModifier, column(2.5));
    QTest::mouseMove(&chart, column(5.5));
    QTest::mouseRelease(&chart, Qt::LeftButton, Qt::ShiftModifier, column(5.5));
    // The selection left the bottom axis automatic.
    EXPECT_TRUE(chart.isAutomatic(Axis::Bottom));
    // In the chart's plain words; the window hands it its own.
    EXPECT_EQ(chart.statisticsText(), QStringList({"4 – 6", "n = 3", "Σ = 120", "x̄ = 40", "min = 30 (4)", "max = 50 (6)"}));
    chart.copyStatistics();
    // The copy is the box's lines joined by newlines, with one newline after the last.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), chart.statisticsText().join(u'\n') + u'\n');
    // It holds through a zoom; Escape ends it.
    chart.zoomPercent(105);
    EXPECT_EQ(chart.statisticsText().value(1), "n = 3");
    QTest::keyClick(&chart, Qt::Key_Escape);
    // After Escape there is no selection and no box.
    EXPECT_FALSE(chart.selection());
    EXPECT_TRUE(chart.statisticsText().isEmpty());
    // Another selection, dragged right to left, then a click ends it.
    chart.restoreAutoScale();
    // Dragged from X 10 back to 7.5 it still takes points 8 to 10, numbered 9 to 11.
    QTest::mousePress(&chart, Qt::LeftButton, Qt::ShiftModifier, column(10));
    QTest::mouseMove(&chart, column(7.5));
    QTest::mouseRelease(&chart, Qt::LeftButton, Qt::ShiftModifier, column(7.5));
    EXPECT_EQ(chart.statisticsText().value(0), "9 – 11");
    // A plain click, with no Shift, ends the selection.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, column(4));
    EXPECT_FALSE(chart.selection());
}

TEST_F(Interaction, TheVisiblePartsStatisticsFollowTheView)
{
    // With the visible part's statistics on, all eleven points count: n = 11 and 0 + 10 + … + 100
    // = 550.
    chart.visibleStatisticsAction()->setChecked(true);
    EXPECT_EQ(chart.statisticsText().value(1), "n = 11");
    EXPECT_EQ(chart.statisticsText().value(2), "Σ = 550");
    const double columnStep = (plot.right() - plot.left()) / 10.0;
    // A zoom from the left edge to 5.5 columns leaves points 0 to 5 in view, numbered 1 to 6.
    chart.zoomToRect(QRect(plot.topLeft(), QPoint(int(std::lround(plot.left() + 5.5 * columnStep)), plot.bottom())));
    EXPECT_EQ(chart.statisticsText().value(0), "1 – 6");
    // A selection goes before the view; without either there is no box.
    chart.selectRange(9, 10);
    // The selection of points 9 and 10 is shown instead of the view.
    EXPECT_EQ(chart.statisticsText().value(0), "10 – 11");
    chart.clearSelection();
    chart.visibleStatisticsAction()->setChecked(false);
    // Neither a selection nor the visible part: the box is empty.
    EXPECT_TRUE(chart.statisticsText().isEmpty());
}

TEST(ChartDates, TheDatesEntryWritesTheDaysUnderThePlotForTheRestOfTheRun)
{
    LineChartWidget chart;
    chart.resize(500, 360);
    // The Russian locale writes days as day, month and year with dots, the form the labels below
    // expect.
    chart.setDateLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // Seven points on consecutive days from one parsed day, labelled "p0" to "p6".
    const auto fill = [&] {
        for (int i = 0; i < 7; ++i)
            chart.series().append(i, i, QStringLiteral("p%1").arg(i), *ParseDay("02.03.2026") + i);
    };
    const auto firstLabel = [&] {
        const std::vector<AxisLabel> labels = chart.currentLayout().bottomLabels;
        // An empty label list gives an empty string instead of reading past the end.
        return labels.empty() ? QString() : labels.front().text;
    };
    fill();
    // By default the bottom axis shows the points' texts, and that entry is the checked one.
    EXPECT_EQ(firstLabel(), "p0");
    EXPECT_TRUE(chart.pointTextsAction()->isChecked());
    chart.datesAction()->trigger();
    EXPECT_TRUE(chart.xLabelsAreDates());
    // After the dates entry, the first label is the first point's day in the locale's form.
    EXPECT_EQ(firstLabel(), "02.03.2026");
    // A clear and a new load keep the choice.
    chart.clearPoints();
    // The choice outlives the clear and the new points.
    fill();
    EXPECT_EQ(firstLabel(), "02.03.2026");
    // The point texts entry switches back.
    chart.pointTextsAction()->trigger();
    EXPECT_EQ(firstLabel(), "p0");
}

TEST_F(Interaction, TheWheelsConventions)
{
    // X 0..10 and Y 0..100 at the start; a notch is 120.
    const double tenthOfX = 10.0 / 10 * 1;  // A tenth of the plot's width is a tenth of X's span.
    const QPoint onPlot = plot.center();
    // Ten pixels left of the plot lands on the left axis. The next point, eight pixels below the
    // plot, lands on the bottom axis.
    const QPoint onLeftAxis(plot.left() - 10, plot.center().y());
    const QPoint onBottomAxis(plot.center().x(), plot.bottom() + 8);
    struct Row {
        const char* name;
        QPoint at;
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        bool xMoves;
        bool xSpanChanges;
        bool ySpanChanges;
    };
    // Each row states which spans change and whether X only moves; the checks compare both spans
    // with 10 and 100.
    const Row rows[] = {
        {"the wheel zooms both", onPlot, {0, 120}, Qt::NoModifier, false, true, true},
        {"ctrl and the wheel zoom x alone", onPlot, {0, 120}, Qt::ControlModifier, false, true, false},
        {"over the left axis, y alone", onLeftAxis, {0, 120}, Qt::NoModifier, false, false, true},
        {"over the bottom axis, x alone", onBottomAxis, {0, 120}, Qt::NoModifier, false, true, false},
        {"shift and the wheel move sideways", onPlot, {0, -120}, Qt::ShiftModifier, true, false, false},
        {"the horizontal wheel moves sideways", onPlot, {-120, 0}, Qt::NoModifier, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        chart.restoreAutoScale();
        // Every row uses timestamp 0 and no pixel delta, so only the angle, the place and the
        // modifiers choose the action.
        wheel(row.at, row.angle, {}, 0, row.modifiers);
        const double xSpan = x().max - x().min;
        const double ySpan = y().max - y().min;
        // A span counts as changed when it differs from its start by more than 1e-9.
        EXPECT_EQ(std::fabs(xSpan - 10) > 1e-9, row.xSpanChanges);
        EXPECT_EQ(std::fabs(ySpan - 100) > 1e-9, row.ySpanChanges);
        if (row.xMoves) {
            // A notch down or to the right shows the later points, by a tenth of the plot.
            EXPECT_NEAR(x().min, tenthOfX, 0.02);
            EXPECT_NEAR(xSpan, 10, 1e-9);
        }
    }
    // Pixel deltas move by the pixels, as a right drag does.
    chart.restoreAutoScale();
    // A pixel delta to the left moves the content left with the fingers, so the view starts after
    // 0.
    wheel(onPlot, {0, 0}, {-40, 0});
    EXPECT_GT(x().min, 0);
}

TEST_F(Interaction, TheHeightFitsThePointsInView)
{
    // Points 2 to 5 in view, Y 20 to 50; the Y key fits the height to them exactly.
    chart.setFocus();
    // The zoom covers X 1.5 to 5.5 over the full height, so points 2 to 5, with Y 20 to 50, are in
    // view.
    chart.zoomToRect(QRect(QPoint(int(std::lround(double(chart.currentLayout().bottomMap.toPixel(1.5)))), plot.top()),
                           QPoint(int(std::lround(double(chart.currentLayout().bottomMap.toPixel(5.5)))), plot.bottom())));
    // The height must not already fit, or the Y key would show nothing.
    ASSERT_NE(y(), (AxisRange{20, 50}));
    QTest::keyClick(&chart, Qt::Key_Y);
    // The fit is exact, with no margin, and it leaves the left axis manual.
    EXPECT_EQ(y(), (AxisRange{20, 50}));
    EXPECT_FALSE(chart.isAutomatic(Axis::Left));
    // One step back undoes it.
    chart.goBack();
    EXPECT_NE(y(), (AxisRange{20, 50}));
}

TEST_F(Interaction, TheLegendCanBeHiddenAndThePlotTakesItsWidth)
{
    ASSERT_TRUE(chart.legendAction()->isChecked());
    // The layout is copied so it can be compared with the one after the legend goes.
    const ChartLayout with = chart.currentLayout();
    ASSERT_FALSE(with.legend.isNull());
    chart.legendAction()->trigger();
    EXPECT_FALSE(chart.legendShown());
    const ChartLayout without = chart.currentLayout();
    EXPECT_TRUE(without.legend.isNull());
    // The plot now reaches past where the legend used to start.
    EXPECT_GT(without.plot.right(), with.legend.left());
    // The picture used for copies and saves also leaves the legend out.
    EXPECT_FALSE(chart.picture().legend) << "copies and pictures follow";
}

TEST_F(Interaction, TheFocusMarkIsAFrameAroundThePlotInTheHighlightColour)
{
    // The unfocused grab is the reference the focused one is compared with.
    chart.clearFocus();
    const QImage unfocused = chart.grab().toImage();
    chart.setFocus();
    ASSERT_TRUE(chart.hasFocus());
    const QImage focused = chart.grab().toImage();
    const QColor highlight = chart.palette().color(QPalette::Highlight);
    // The frame's pixels just outside the plot's corners, and nothing else changed inside it.
    EXPECT_EQ(focused.pixelColor(plot.center().x(), plot.top() - 2), highlight);
    EXPECT_EQ(focused.pixelColor(plot.left() - 2, plot.center().y()), highlight);
    // One pixel in from every edge, the focused and unfocused plots are identical.
    EXPECT_EQ(focused.copy(plot.adjusted(1, 1, -1, -1)), unfocused.copy(plot.adjusted(1, 1, -1, -1)));
    // The exported picture matches the unfocused grab even while the chart has focus.
    EXPECT_EQ(chart.pictureImage().convertToFormat(unfocused.format()), unfocused) << "pictures never carry it";
}

TEST_F(Interaction, TheKeysPanZoomRestoreAndCancel)
{
    // A click both gives focus and must not zoom.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, plot.center());
    ASSERT_TRUE(chart.hasFocus()) << "a click gives the chart the focus";
    EXPECT_TRUE(chart.isAutomatic(Axis::Bottom)) << "and changes nothing else";
    EXPECT_EQ(x(), (AxisRange{0, 10}));

    // Each arrow moves by a tenth of the span: X 0 to 10 goes to 1 to 11 and Y 0 to 100 to 10 to
    // 110.
    QTest::keyClick(&chart, Qt::Key_Right);
    expectRange(x(), {1, 11});
    QTest::keyClick(&chart, Qt::Key_Up);
    expectRange(y(), {10, 110});
    QTest::keyClick(&chart, Qt::Key_Left);
    // Two steps left from 1 to 11 give -1 to 9; Down brings Y from 10 to 110 back to 0 to 100.
    QTest::keyClick(&chart, Qt::Key_Left);
    expectRange(x(), {-1, 9});
    QTest::keyClick(&chart, Qt::Key_Down);
    expectRange(y(), {0, 100});
    // Home restores the automatic axes, and after a pan the 0 key does the same.
    QTest::keyClick(&chart, Qt::Key_Home);
    EXPECT_TRUE(chart.isAutomatic(Axis::Bottom));
    QTest::keyClick(&chart, Qt::Key_Right);
    QTest::keyClick(&chart, Qt::Key_0);
    EXPECT_TRUE(chart.isAutomatic(Axis::Bottom));

    QSignalSpy zoomIn(&chart, &LineChartWidget::zoomInRequested);
    QSignalSpy zoomOut(&chart, &LineChartWidget::zoomOutRequested);
    // Shift with Plus, plain Equal and keypad Plus ask to zoom in, three times; Minus asks to zoom
    // out once.
    QTest::keyClick(&chart, Qt::Key_Plus, Qt::ShiftModifier);
    QTest::keyClick(&chart, Qt::Key_Equal);
    QTest::keyClick(&chart, Qt::Key_Minus);
    QTest::keyClick(&chart, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(zoomIn.count(), 3);
    EXPECT_EQ(zoomOut.count(), 1);
    // The keys only emit requests, so the axes stay automatic.
    EXPECT_TRUE(chart.isAutomatic(Axis::Left)) << "the chart only asks; the window's buttons zoom";

    // Escape drops a rubber band being dragged: its release zooms nothing.
    const QPoint from = plot.topLeft() + QPoint(20, 20);
    const QPoint to = plot.center();
    QTest::mousePress(&chart, Qt::LeftButton, {}, from);
    QTest::mouseMove(&chart, to);
    // Escape during the drag drops the band, so the later release has nothing to zoom.
    QTest::keyClick(&chart, Qt::Key_Escape);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, to);
    EXPECT_TRUE(chart.isAutomatic(Axis::Bottom));
}

TEST_F(Interaction, ARightClickOpensTheMenuAndARightDragScrolls)
{
    // A right press that moves 25 pixels pans and does not open the menu.
    QTest::mousePress(&chart, Qt::RightButton, {}, plot.center());
    QTest::mouseMove(&chart, plot.center() + QPoint(25, 0));
    QTest::mouseRelease(&chart, Qt::RightButton, {}, plot.center() + QPoint(25, 0));
    EXPECT_FALSE(chart.contextMenu()->isVisible());
    EXPECT_FALSE(chart.isAutomatic(Axis::Bottom));
    // The content moved right, so the view now starts before 0.
    EXPECT_LT(x().min, 0);

    // A right click without a move opens the menu.
    QTest::mouseClick(&chart, Qt::RightButton, {}, plot.center());
    ASSERT_TRUE(chart.contextMenu()->isVisible());
    QStringList entries;
    // Only visible entries that are not separators are listed, each with its shortcut text.
    for (QAction* action : chart.contextMenu()->actions())
        if (action->isVisible() && !action->isSeparator())
            entries << action->text() + u'|' + action->shortcut().toString();
    // The order matters. No save entry shows, since nothing is connected to the save request in
    // this test.
    EXPECT_EQ(entries, (QStringList{"Копировать изображение|Ctrl+C", "Вид|", "Скользящее среднее|", "Нарастающий итог|",
                                   "Цель…|", "Убрать цель|",
                                   "Назад|Alt+Left", "Вперёд|Alt+Right",
                                   "Исходный масштаб|Home", "Подогнать по высоте|Y", "Курсор с клавиатуры|Enter", "Легенда|", "Подписи оси X|", "Итоги видимой части|", "Копировать итоги|",
                                   "Очистить график|"}));
    chart.contextMenu()->close();

    chart.restoreAction()->trigger();
    EXPECT_TRUE(chart.isAutomatic(Axis::Bottom));
    // Clearing empties the series and leaves the bottom axis at 0 to 0.
    chart.clearAction()->trigger();
    EXPECT_EQ(chart.series().count(), 0u);
    EXPECT_EQ(x(), (AxisRange{0, 0}));
    // The series takes new points after a clear, with their own labels.
    chart.series().append(0, 5, u"again");
    EXPECT_EQ(chart.series().label(0), "again");
}

TEST_F(Interaction, ShiftF10OpensTheMenuAsTheMenuKeyDoes)
{
    // Shift+F10 opens the menu at the middle of the plot, where no pointer position is given.
    QTest::keyClick(&chart, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(chart.contextMenu()->isVisible());
    EXPECT_EQ(chart.contextMenu()->pos(), chart.mapToGlobal(plot.center())) << "at the middle of the plot";
    chart.contextMenu()->close();
    // F10 alone leaves the menu closed.
    QTest::keyClick(&chart, Qt::Key_F10);
    EXPECT_FALSE(chart.contextMenu()->isVisible()) << "F10 alone is the window's";
}

TEST_F(Interaction, BackAndForwardStepThroughTheViews)
{
    // At the first view there is nowhere to go back or forward.
    EXPECT_FALSE(chart.backAction()->isEnabled());
    EXPECT_FALSE(chart.forwardAction()->isEnabled());
    leftDrag(plot.topLeft() + QPoint(20, 20), plot.center() + QPoint(40, 40));
    const AxisRange firstX = x();
    const AxisRange firstY = y();
    // The second drag reads the plot again, since the first zoom may have changed the layout.
    leftDrag(chart.plotArea().topLeft() + QPoint(30, 30), chart.plotArea().center());
    const AxisRange secondX = x();
    ASSERT_NE(secondX, firstX);
    // Five notches with the same timestamp form one burst and so one history step.
    for (int i = 0; i < 5; ++i)
        wheel(chart.plotArea().center(), {0, 120});
    ASSERT_NE(x(), secondX);
    ASSERT_TRUE(chart.hasFocus()) << "the drags gave the chart the focus";

    // Alt+Left steps back one view, first over the notches and then over the second drag.
    QTest::keyClick(&chart, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(x(), secondX) << "the five notches are one step";
    QTest::keyClick(&chart, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(x(), firstX);
    EXPECT_EQ(y(), firstY);
    QTest::keyClick(&chart, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(x(), secondX);

    // The mouse's back button steps back as Alt+Left does.
    QTest::mouseClick(&chart, Qt::BackButton, {}, plot.center());
    EXPECT_EQ(x(), firstX) << "the mouse's back button";
    QTest::mouseClick(&chart, Qt::BackButton, {}, plot.center());
    // Two steps back from the second drag reach the automatic first view, where back is greyed.
    EXPECT_TRUE(chart.isAutomatic(Axis::Bottom));
    EXPECT_TRUE(chart.isAutomatic(Axis::Left));
    EXPECT_FALSE(chart.backAction()->isEnabled()) << "at the first view";
    // Going back at the first view changes nothing.
    QTest::keyClick(&chart, Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(chart.isAutomatic(Axis::Bottom));
    // Forward reaches the first drag's view, and the second is still ahead.
    QTest::mouseClick(&chart, Qt::ForwardButton, {}, plot.center());
    EXPECT_EQ(x(), firstX) << "the mouse's forward button";
    EXPECT_TRUE(chart.forwardAction()->isEnabled());

    // A new zoom cuts off the views ahead, so forward is greyed and Alt+Right changes nothing.
    leftDrag(chart.plotArea().center(), chart.plotArea().bottomRight() - QPoint(5, 5));
    const AxisRange thirdX = x();
    EXPECT_FALSE(chart.forwardAction()->isEnabled()) << "a new zoom drops the views ahead";
    QTest::keyClick(&chart, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(x(), thirdX);
    // Back from the new view returns to the first drag's view.
    chart.backAction()->trigger();
    EXPECT_EQ(x(), firstX);
}

TEST_F(Interaction, EachInputIsOneStepBack)
{
    const QPoint at = plot.center();
    // Each case gives an input and the history position expected after it.
    const struct {
        const char* name;
        std::function<void()> input;
        std::size_t steps;
    } cases[] = {
        {"a_drag_zoom", [&] { leftDrag(plot.topLeft() + QPoint(20, 20), at); }, 1},
        {"a_right_drag_of_three_moves",
         [&] {
             QTest::mousePress(&chart, Qt::RightButton, {}, at);
             for (int i = 1; i <= 3; ++i)
                 QTest::mouseMove(&chart, at + QPoint(10 * i, 0));
             QTest::mouseRelease(&chart, Qt::RightButton, {}, at + QPoint(30, 0));
         },
         1},
        {"two_right_drags",
         [&] {
             for (int drag = 0; drag < 2; ++drag) {
                 QTest::mousePress(&chart, Qt::RightButton, {}, at);
                 QTest::mouseMove(&chart, at + QPoint(10, 0));
                 QTest::mouseRelease(&chart, Qt::RightButton, {}, at + QPoint(10, 0));
             }
         },
         2},
        {"notches_apart_by_less_than_the_gap",
         [&] {
             // Notches 250 ms apart stay within the burst gap, so four of them count as one step.
             for (int i = 0; i < 4; ++i)
                 wheel(at, {0, 120}, {}, 1000 + 250 * i);
         },
         1},
        {"notches_apart_by_the_gap",
         [&] {
             wheel(at, {0, 120}, {}, 1000);
             // Notches exactly StepBurstGapMs apart already count as two steps.
             wheel(at, {0, 120}, {}, 1000 + StepBurstGapMs);
         },
         2},
        {"a_zoom_button_after_a_burst_of_notches",
         [&] {
             wheel(at, {0, 120});
             wheel(at, {0, 120});
             // A zoom button after wheel notches makes a step of its own, so this case gives two
             // steps.
             chart.zoomPercent(105);
         },
         2},
        {"a_two_finger_scroll", [&] { for (int i = 0; i < 3; ++i) wheel(at, {0, 12}, {5, 0}); }, 1},
        {"one_pinch_of_three_events",
         [&] {
             // The begin and end events bracket one pinch, so the three zoom events in between
             // count as one step.
             pinch(at, 0, Qt::BeginNativeGesture);
             for (int i = 0; i < 3; ++i)
                 pinch(at, 0.1);
             pinch(at, 0, Qt::EndNativeGesture);
         },
         1},
        {"two_pinches",
         [&] {
             for (int gesture = 0; gesture < 2; ++gesture) {
                 pinch(at, 0, Qt::BeginNativeGesture);
                 pinch(at, 0.1);
                 pinch(at, 0, Qt::EndNativeGesture);
             }
         },
         2},
        {"each_arrow_key", [&] { QTest::keyClick(&chart, Qt::Key_Right); QTest::keyClick(&chart, Qt::Key_Right); }, 2},
        {"each_percent_zoom_of_the_buttons", [&] { chart.zoomPercent(105); chart.zoomPercent(95); }, 2},
        {"a_zoom_then_home", [&] { chart.zoomPercent(105); QTest::keyClick(&chart, Qt::Key_Home); }, 2},
        {"home_on_the_first_view", [&] { QTest::keyClick(&chart, Qt::Key_Home); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Back at the automatic view, the first one, whatever the case before did.
        while (chart.viewHistory().canGoBack())
            chart.goBack();
        // Each case starts from the automatic view with no step behind it.
        ASSERT_TRUE(chart.isAutomatic(Axis::Bottom));
        c.input();
        // A Home at the automatic view adds no step, while a Home after a zoom adds one.
        EXPECT_EQ(chart.viewHistory().position(), c.steps);
    }
}

TEST_F(Interaction, TheSaveEntryAppearsOnceSomethingSaves)
{
    // With nothing connected to the save request, the entry stays hidden.
    EXPECT_FALSE(chart.saveImageAction()->isVisible());
    int saves = 0;
    const QMetaObject::Connection connection =
        QObject::connect(&chart, &LineChartWidget::saveImageRequested, [&] { ++saves; });
    // The pending events are run before the entry's visibility is checked.
    QApplication::processEvents();
    EXPECT_TRUE(chart.saveImageAction()->isVisible());
    EXPECT_EQ(chart.saveImageAction()->text(), "Сохранить изображение…");
    // The entry uses the platform's standard Save key.
    EXPECT_EQ(chart.saveImageAction()->shortcut(), QKeySequence(QKeySequence::Save));
    chart.saveImageAction()->trigger();
    EXPECT_EQ(saves, 1);
    // After disconnecting, and after the pending events run, the entry hides again.
    QObject::disconnect(connection);
    QApplication::processEvents();
    EXPECT_FALSE(chart.saveImageAction()->isVisible());
}

TEST_F(Interaction, CopyPutsThePictureOnTheClipboard)
{
    // Without focus no focus frame is drawn, so the grab can be compared with the copy.
    chart.clearFocus();
    // The clipboard is cleared first, so an image found there comes from this copy.
    QApplication::clipboard()->clear();
    chart.copyImageAction()->trigger();
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    // The copy is in device pixels, the widget's size times its pixel ratio.
    EXPECT_EQ(copied.size(), chart.size() * chart.devicePixelRatioF());
    // The picture the window shows, without the pointer's marks.
    EXPECT_TRUE(copied.convertToFormat(QImage::Format_RGB32) == chart.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(Interaction, DescribesItselfToAssistiveTechnology)
{
    chart.setTitleText(QStringLiteral("Заработок по дням"));
    // A comma as the decimal sign and a space between thousands, as the expected ranges show.
    chart.setNumberSeparators(u',', u' ');
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_NE(accessible, nullptr);
    // Assistive technology gets the chart role, with the title as its name.
    EXPECT_EQ(accessible->role(), QAccessible::Chart);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Заработок по дням");
    // The statistics box's words for every point; the chart's plain ones here.
    const QString keys = QStringLiteral("Enter — курсор, стрелки — по точкам, Page Up и Page Down — по месяцам, Home и End — к первой и "
                                        "последней, [ и ] — к наименьшей и наибольшей видимой, Shift — выделение, Escape — выход.");
    // The description gives the count, the statistics of all points joined by semicolons, both
    // ranges and the keys' help.
    EXPECT_EQ(accessible->text(QAccessible::Description),
              "Точек: 11. 1 – 11; n = 11; Σ = 550; x̄ = 50; min = 0 (1); max = 100 (11). "
              "По горизонтали от 0 до 10, по вертикали от 0 до 100. " + keys);
    // The range words follow the view: around the same centre, X 0 to 10 becomes 0,5 to 9,5 and Y
    // 0 to 100 becomes 5 to 95.
    chart.zoomPercent(105);
    EXPECT_EQ(accessible->text(QAccessible::Description),
              "Точек: 11. 1 – 11; n = 11; Σ = 550; x̄ = 50; min = 0 (1); max = 100 (11). "
              "По горизонтали от 0,5 до 9,5, по вертикали от 5 до 95. " + keys);
    // An accessible name set on the widget takes the place of the title.
    chart.setAccessibleName(QStringLiteral("График"));
    EXPECT_EQ(accessible->text(QAccessible::Name), "График") << "a name the window gives wins";
}

}
