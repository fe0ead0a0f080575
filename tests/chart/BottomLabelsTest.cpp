#include "chart/ChartLayout.h"
#include "chart/LineSeries.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Eleven points X 0..10, ten pixels apart from 0 to 100.
struct TenPixelSeries {
    TenPixelSeries(std::size_t points = 11)
    {
        for (std::size_t i = 0; i < points; ++i)
            series.append(double(i), 0, u"");
    }
    LineSeries series;
    ScaleMap map{{0, 10}, 0, 100};
};

struct SkipCase {
    const char* name;
    std::vector<double> widthsPx;  // Repeated over the points.
    std::vector<std::size_t> picked;
};

TEST(PickBottomLabels, SkipsALabelThatWouldOverlapTheLastOneWritten)
{
    const SkipCase cases[] = {
        // A label counts 1.2 times its width: 8 px counts 9.6 and fits 10 px apart, 9 px counts 10.8.
        {"eight_px_all_fit", {8}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"nine_px_every_other", {9}, {0, 2, 4, 6, 8, 10}},
        {"twenty_px_every_third", {20}, {0, 3, 6, 9}},
        {"overlap_is_measured_from_the_last_written", {9, 30, 2}, {0, 2, 3, 5, 6, 8, 9}},
        {"wide_label_pushes_the_next", {30, 2, 2, 2}, {0, 2, 3, 5, 6, 7, 9, 10}},
    };
    TenPixelSeries fixture;
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto width = [&](std::size_t i) { return c.widthsPx[i % c.widthsPx.size()]; };
        EXPECT_EQ(pickBottomLabels(fixture.series, fixture.map, 0, 100, width, 1000), c.picked);
    }
}

TEST(PickBottomLabels, OnlyPointsOnThePlotAreLabelled)
{
    TenPixelSeries fixture;
    const ScaleMap zoomed({3, 7}, 0, 100);  // 25 px apart.
    const auto width = [](std::size_t) { return 10.0; };
    EXPECT_EQ(pickBottomLabels(fixture.series, zoomed, 0, 100, width, 1000), (std::vector<std::size_t>{3, 4, 5, 6, 7}));
    // A single point sits in the middle and is labelled once.
    TenPixelSeries single(1);
    EXPECT_EQ(pickBottomLabels(single.series, ScaleMap({0, 0}, 0, 100), 0, 100, width, 1000),
              (std::vector<std::size_t>{0}));
}

TEST(PickBottomLabels, DenseSeriesJumpsInsteadOfMeasuringEveryLabel)
{
    // With even widths the jumping search writes the same labels as measuring them all.
    TenPixelSeries fixture;
    const auto nine = [](std::size_t) { return 9.0; };
    EXPECT_EQ(pickBottomLabels(fixture.series, fixture.map, 0, 100, nine, 0),
              pickBottomLabels(fixture.series, fixture.map, 0, 100, nine, 1000));

    LineSeries dense;
    const std::size_t points = 1'000'000;
    for (std::size_t i = 0; i < points; ++i)
        dense.append(double(i), 0, u"");
    const ScaleMap map({0, double(points - 1)}, 0, 1000);
    std::size_t measured = 0;
    const auto counting = [&](std::size_t) { ++measured; return 40.0; };
    const std::vector<std::size_t> picked = pickBottomLabels(dense, map, 0, 1000, counting, 2000);
    // 48 px per label over 1000 px: 21 labels, 48 px apart.
    ASSERT_EQ(picked.size(), 21u);
    EXPECT_NEAR(double(picked[1]) * 1000 / (points - 1), 48, 1);
    EXPECT_LT(measured, 100u);
}

}
