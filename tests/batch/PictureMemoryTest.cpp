// A vector picture whose memory cannot be had fails with a text, and leaves Qt able to draw the
// next one. Replaces the global allocator, so it runs in a program of its own.
#include "chart/ChartPicture.h"
#include "chart/LineSeries.h"
#include "batch/PictureFile.h"
#include "tests/support/FailingAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// While set, every operator new of at least this many bytes fails.
std::size_t g_failFromBytes = 0;

bool FailsFromBytes(std::size_t size)
{
    return g_failFromBytes != 0 && size >= g_failFromBytes;
}

}  // namespace

namespace {

TEST(PictureMemory, AVectorPictureWithoutMemoryFailsWithATextAndTheNextOneIsDrawn)
{
    FailAllocation = FailsFromBytes;
    // Far more points than the page has columns: the bottom labels' candidates and the line's
    // points take half a megabyte each, more than anything Qt allocates while it draws.
    LineSeries series;
    for (int i = 0; i < 100'000; ++i)
        series.append(i, i % 3, u"");
    ChartPicture chart;
    chart.series = &series;
    chart.bottomRange = series.xRange();
    chart.leftRange = series.yRange();
    const PictureSize size{MaxPictureSidePx, MaxPictureSidePx};
    for (const PictureFormat format : {PictureFormat::Svg, PictureFormat::Pdf}) {
        SCOPED_TRACE(format == PictureFormat::Svg ? "svg" : "pdf");
        g_failFromBytes = 384 * 1024;
        try {
            EncodePicture(chart, format, size);
            g_failFromBytes = 0;
            ADD_FAILURE() << "drawn without its memory";
        } catch (const std::runtime_error& e) {
            g_failFromBytes = 0;
            EXPECT_EQ(std::string(e.what()), "Not enough memory for a picture of 16384x16384 pixels");
        }
        EXPECT_FALSE(EncodePicture(chart, format, size).isEmpty());
    }
}

}  // namespace
