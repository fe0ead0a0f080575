/*
 * Runs the chart steps for a statistics file in tests: its points are loaded into a LineSeries,
 * the picture is built from them, then drawn as an image or encoded as picture file bytes.
 */
#include "tests/support/PictureOfFile.h"

#include "batch/PictureFile.h"
#include "chart/ChartPicture.h"
#include "chart/LineSeries.h"

#include <stdexcept>
#include <string>

ChartPicture LoadStatisticsPicture(LineSeries& series, const std::filesystem::path& file, const RegionalSeparators& separators)
{
    // Reading the points needs only the decimal separator; the picture gets all the separators.
    LoadStatisticsPoints(series, file, separators.decimal);
    return StatisticsPicture(series, separators);
}

QImage RenderStatisticsFile(const std::filesystem::path& file, QSize size, const RegionalSeparators& separators)
{
    LineSeries series;
    // The chart paints every pixel opaque, so the picture needs no alpha channel.
    QImage image = renderChart(LoadStatisticsPicture(series, file, separators), size, 1, QImage::Format_RGB32);
    // A null image is reported as a lack of memory for the asked size, as in "…of 800x600 pixels".
    if (image.isNull())
        throw std::runtime_error("Not enough memory for a picture of " + std::to_string(size.width()) + "x"
                                 + std::to_string(size.height()) + " pixels");
    return image;
}

QByteArray ExportStatisticsFile(const std::filesystem::path& file, PictureFormat format, PictureSize size,
                                const RegionalSeparators& separators)
{
    LineSeries series;
    // series lives in this frame until EncodePicture returns, as in RenderStatisticsFile.
    return EncodePicture(LoadStatisticsPicture(series, file, separators), format, size);
}
