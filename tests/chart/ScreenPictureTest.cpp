// The picture the chart shows on the screen while points keep arriving: drawn off the window's
// thread, the one before it shown meanwhile, and never read while its points change.
#include "chart/LineChartWidget.h"

#include <QBackingStore>
#include <QImage>
#include <QPaintDevice>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>

namespace {

// A chart shown at 800x600 with 300 points of a noisy wave, painted once. Whether a picture is being
// drawn does not depend on how long it takes: it is taken only once this thread hears it is done.
class ShownLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        addPoints(300);
        chart.resize(800, 600);
        // No focus frame: the screen shows the picture alone.
        chart.setFocusPolicy(Qt::NoFocus);
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
        chart.repaint();
    }
    void addPoints(std::size_t count)
    {
        LineSeries& series = chart.series();
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t index = series.count();
            series.append(double(index), std::sin(double(index) * 0.05) * 100 + double(index % 13), QStringLiteral("p"));
        }
    }
    // What the window's backing store holds: what the screen shows of the chart.
    QImage screen()
    {
        QPaintDevice* device = chart.backingStore()->paintDevice();
        if (device->devType() != QInternal::Image)
            return {};
        return static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32);
    }
    QImage picture() const { return chart.pictureImage().convertToFormat(QImage::Format_RGB32); }
    void waitForPicture()
    {
        if (!chart.isDrawingPicture())
            return;
        QSignalSpy drawn(&chart, &LineChartWidget::pictureDrawn);
        ASSERT_TRUE(drawn.wait(10'000));
    }

    LineChartWidget chart;
};

TEST_F(ShownLine, PointsAddedAreDrawnOffTheWindowsThreadWhileTheScreenKeepsThePictureBefore)
{
    const QImage before = picture();
    ASSERT_FALSE(screen().isNull());
    ASSERT_TRUE(screen() == before);
    for (int round = 0; round < 3; ++round) {
        const QImage shown = screen();
        addPoints(100);
        chart.repaint();
        EXPECT_TRUE(chart.isDrawingPicture());
        // The frame did not wait for the line: the screen still shows the points before.
        EXPECT_TRUE(screen() == shown) << round;
        waitForPicture();
        chart.repaint();
        EXPECT_TRUE(screen() == picture()) << round;
        EXPECT_FALSE(screen() == before);
    }
}

TEST_F(ShownLine, AnythingElseIsDrawnAtOnce)
{
    // A render() of the chart into a picture of its own shows the points added.
    addPoints(100);
    QImage rendered(chart.size(), QImage::Format_RGB32);
    chart.render(&rendered);
    EXPECT_FALSE(chart.isDrawingPicture());
    EXPECT_TRUE(rendered == picture());
    const std::function<void(LineChartWidget&)> changes[] = {
        [](LineChartWidget& chart) { chart.zoomPercent(105); },
        [](LineChartWidget& chart) { chart.resize(700, 500); },
        [](LineChartWidget& chart) { chart.removePointsFrom(150); },
        [](LineChartWidget& chart) { chart.setTitleText(QStringLiteral("Заработок")); },
    };
    for (const auto& change : changes) {
        change(chart);
        chart.repaint();
        EXPECT_FALSE(chart.isDrawingPicture());
        EXPECT_TRUE(screen() == picture());
    }
}

// A change of the points while their picture is drawn waits for it: each of these, at once after
// the paint that started a picture, moves, frees or rewrites what that picture reads.
TEST_F(ShownLine, PointsChangedWhileTheirPictureIsDrawnWaitForIt)
{
    const std::function<void(LineChartWidget&)> changes[] = {
        [](LineChartWidget& chart) { chart.clearPoints(); },
        [](LineChartWidget& chart) { chart.removePointsFrom(chart.series().count() / 3); },
        [](LineChartWidget& chart) { chart.resetToFresh(); },
    };
    for (const auto& change : changes) {
        for (int round = 0; round < 4; ++round) {
            addPoints(100);
            chart.repaint();
            ASSERT_TRUE(chart.isDrawingPicture());
            // Grows every array of the series past its room, which moves it: the picture being drawn
            // was waited for first.
            addPoints(chart.series().count());
            EXPECT_FALSE(chart.isDrawingPicture());
            chart.repaint();
            EXPECT_TRUE(chart.isDrawingPicture());
            waitForPicture();
            chart.repaint();
            EXPECT_TRUE(screen() == picture());
        }
        addPoints(100);
        chart.repaint();
        change(chart);
        EXPECT_FALSE(chart.isDrawingPicture());
        addPoints(300);
        chart.repaint();
        waitForPicture();
        chart.repaint();
        EXPECT_TRUE(screen() == picture());
    }
}

}  // namespace
