#include "ui/PictureFile.h"

#include "chart/ChartPicture.h"
#include "memory/HugePageBuffer.h"
#include "ui/PngEncoder.h"
#include "ui/VectorPageSize.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Screen pixels an inch: the size of SVG and PDF pages is given in these.
constexpr int PixelsPerInch = 96;

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

[[noreturn]] void FailToWrite(const std::filesystem::path& out, const std::string& reason)
{
    throw std::runtime_error("Cannot write file \"" + ShownPath(out).string() + "\". " + reason);
}

std::string SystemReason(int error)
{
    return std::strerror(error);
}

// Writes all of `bytes` to `fd`, going on after interruptions and short writes; false with errno set
// on a failure.
bool WriteAll(int fd, QByteArrayView bytes)
{
    const char* next = bytes.data();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// A new file beside `target`, named so that nothing else uses it, opened for writing.
int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary)
{
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        std::string name(1, '.');
        name.append(target.filename().string()).append(1, '.').append(suffix);
        temporary = target;
        temporary.replace_filename(name);
        // 0666 less the umask: the permissions a new file of this user gets.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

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
        throw std::runtime_error("Not enough memory for a picture of " + std::to_string(size.width) + "x"
                                 + std::to_string(size.height) + " pixels");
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

std::optional<PictureFormat> PictureFormatOfName(std::string_view name)
{
    if (EqualsIgnoringCase(name, "png"))
        return PictureFormat::Png;
    if (EqualsIgnoringCase(name, "svg"))
        return PictureFormat::Svg;
    if (EqualsIgnoringCase(name, "pdf"))
        return PictureFormat::Pdf;
    return std::nullopt;
}

std::optional<PictureFormat> PictureFormatOfFileName(std::string_view fileName)
{
    const std::size_t slash = fileName.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    // ".png" alone is a hidden file's name, not an extension.
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    return PictureFormatOfName(base.substr(dot + 1));
}

PictureTarget CheckPictureTarget(const std::filesystem::path& out, const std::filesystem::path& statisticsFile)
{
    struct stat target {};
    // Follows links: what counts is the file that would be replaced. A name that does not exist yet
    // (or cannot be looked at) is left to the writing, which says why it fails.
    if (::stat(out.c_str(), &target) != 0)
        return PictureTarget::Writable;
    if (!S_ISREG(target.st_mode))
        return PictureTarget::NotARegularFile;
    struct stat input {};
    if (::stat(statisticsFile.c_str(), &input) == 0 && input.st_dev == target.st_dev && input.st_ino == target.st_ino)
        return PictureTarget::IsTheStatisticsFile;
    return PictureTarget::Writable;
}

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

std::filesystem::path ShownPath(const std::filesystem::path& file)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return (error ? file : absolute).lexically_normal();
}

void WriteFileWhole(const std::filesystem::path& out, QByteArrayView bytes)
{
    // A link is kept and its target replaced, as an editor saving through it would.
    std::filesystem::path target = out;
    std::error_code error;
    if (std::filesystem::is_symlink(out, error)) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(out, error);
        if (!error)
            target = resolved;
    }
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        FailToWrite(out, "It is not a regular file");

    std::filesystem::path temporary;
    const int fd = CreateTemporaryBeside(target, temporary);
    if (fd < 0)
        FailToWrite(out, SystemReason(errno));
    const auto fail = [&](int reason) {
        ::close(fd);
        ::unlink(temporary.c_str());
        FailToWrite(out, SystemReason(reason));
    };
    // A replaced file keeps its permissions.
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0)
        fail(errno);
    if (!WriteAll(fd, bytes))
        fail(errno);
    // No fdatasync: the rename makes the replacement whole for every program that reads the file.
    // A picture is made again from its statistics file in a moment, and the wait for the disk (3
    // to 16 ms here) would be a third of the time a picture of a real file takes.
    if (::close(fd) != 0) {
        const int reason = errno;
        ::unlink(temporary.c_str());
        FailToWrite(out, SystemReason(reason));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int reason = errno;
        ::unlink(temporary.c_str());
        FailToWrite(out, SystemReason(reason));
    }
}

void SavePicture(const ChartPicture& chart, PictureFormat format, PictureSize size, double devicePixelRatio,
                 const std::filesystem::path& out, const std::filesystem::path& statisticsFile)
{
    switch (CheckPictureTarget(out, statisticsFile)) {
    case PictureTarget::IsTheStatisticsFile:
        FailToWrite(out, "It is the statistics file the chart shows");
    case PictureTarget::NotARegularFile:
        FailToWrite(out, "It is not a regular file");
    case PictureTarget::Writable:
        break;
    }
    WriteFileWhole(out, EncodePicture(chart, format, size, devicePixelRatio));
}

void WriteToStandardOutput(QByteArrayView bytes)
{
    if (!WriteAll(STDOUT_FILENO, bytes))
        throw std::runtime_error("Cannot write the picture to standard output. " + SystemReason(errno));
}
