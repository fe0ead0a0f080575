#include "batch/PictureFile.h"

#include "chart/ChartPicture.h"
#include "memory/HugePageBuffer.h"
#include "batch/PngEncoder.h"
#include "batch/VectorPageSize.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>


namespace {

// Screen pixels an inch: the size of SVG and PDF pages is given in these.
constexpr int PixelsPerInch = 96;


[[noreturn]] void FailForMemory(PictureSize size)
{
    throw std::runtime_error("Not enough memory for a picture of " + std::to_string(size.width) + "x"
                             + std::to_string(size.height) + " pixels");
}

// Vector devices: one device pixel is one pixel of the page, so the line keeps at most four points
// a column. What the picture needs of memory beyond Qt's own text of it is had before the painter
// starts: a failed allocation inside the painting would leave Qt's engine half-way, and ending it
// then is no safe way out.
void PaintChart(const ChartPicture& chart, PictureSize size, QPaintDevice& device)
{
    std::optional<ChartLayout> layout;
    std::vector<QPolygonF> line;
    try {
        layout = layoutPicture(chart, QSize(size.width, size.height), &device);
        line = vectorLine(chart, *layout);
    } catch (const std::bad_alloc&) {
        FailForMemory(size);
    }
    QPainter painter(&device);
    drawChart(painter, chart, *layout, 1, &line);
}

QByteArray EncodePng(const ChartPicture& chart, PictureSize size, double devicePixelRatio)
{
    const QSize logical(size.width, size.height);
    const QSize pixels = logical * devicePixelRatio;
    const std::size_t bytesPerLine = std::size_t(4) * static_cast<std::size_t>(pixels.width());
    // A fresh image of 4 MiB costs a thousand page faults as it is first filled; in huge pages,
    // two. The chart paints every pixel opaque, so the picture needs no alpha channel.
    std::optional<HugePageBuffer> pixelMemory;
    try {
        pixelMemory.emplace(bytesPerLine * static_cast<std::size_t>(pixels.height()));
    } catch (const std::bad_alloc&) {
        FailForMemory(size);
    }
    QImage image(static_cast<uchar*>(pixelMemory->data()), pixels.width(), pixels.height(),
                 static_cast<qsizetype>(bytesPerLine), QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    const ChartLayout layout = layoutPicture(chart, logical, &image);
    {
        QPainter painter(&image);
        drawChart(painter, chart, layout, devicePixelRatio);
    }
    return EncodeChartPng(image);
}

QByteArray EncodeSvg(const ChartPicture& chart, PictureSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(size.width, size.height));
    svg.setViewBox(QRect(0, 0, size.width, size.height));
    svg.setResolution(PixelsPerInch);
    svg.setTitle(chart.title);
    PaintChart(chart, size, svg);
    try {
        return WithSvgSizeInPixels(bytes, QSize(size.width, size.height));
    } catch (const std::bad_alloc&) {
        FailForMemory(size);
    }
}

QByteArray EncodePdf(const ChartPicture& chart, PictureSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(PixelsPerInch);
    pdf.setPageSize(QPageSize(QSizeF(size.width, size.height) * 72.0 / PixelsPerInch, QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(chart.title);
    pdf.setCreator(QStringLiteral("quellbrook-statistics"));
    PaintChart(chart, size, pdf);
    try {
        return WithPdfPageInPixels(bytes, QSize(size.width, size.height));
    } catch (const std::bad_alloc&) {
        FailForMemory(size);
    }
}

}  // namespace


QByteArray EncodePicture(const ChartPicture& chart, PictureFormat format, PictureSize size, double devicePixelRatio)
{
    switch (format) {
    case PictureFormat::Svg:
        return EncodeSvg(chart, size);
    case PictureFormat::Pdf:
        return EncodePdf(chart, size);
    case PictureFormat::Png:
        break;
    }
    return EncodePng(chart, size, devicePixelRatio);
}

void SavePicture(const ChartPicture& chart, PictureFormat format, PictureSize size, double devicePixelRatio,
                 const std::filesystem::path& out, std::span<const FileIdentity> protectedFiles)
{
    // The window looks at the target before it asks about replacing it; the writer looks again as
    // it writes.
    const QByteArray picture = EncodePicture(chart, format, size, devicePixelRatio);
    WriteOutputFile(out, std::string_view(picture.constData(), static_cast<std::size_t>(picture.size())), protectedFiles);
}
