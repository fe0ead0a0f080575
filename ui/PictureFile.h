#pragma once

#include <QByteArray>

#include <filesystem>
#include <optional>
#include <string_view>

struct ChartPicture;

// The chart as a file: its formats and sizes, where it may be written, and the writing itself.

enum class PictureFormat { Png, Svg, Pdf };

// A picture's size in pixels; for SVG and PDF the page, at 96 pixels an inch.
struct PictureSize {
    int width;
    int height;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};
inline constexpr PictureSize DefaultPictureSize{1280, 800};
// The largest side a picture may have: an image of 16384 x 16384 pixels already takes 1 GiB.
inline constexpr int MaxPictureSidePx = 16384;

// Where a picture goes instead of a file: standard output, as Unix tools do.
inline constexpr std::string_view StandardOutputName = "-";

// "png", "svg" or "pdf", in any letter case.
std::optional<PictureFormat> PictureFormatOfName(std::string_view name);
// The format a file name's extension names (".png", ".svg", ".pdf", any letter case), if any.
std::optional<PictureFormat> PictureFormatOfFileName(std::string_view fileName);

// Whether a picture of `statisticsFile` may be written over `out`. A picture never replaces the
// statistics file it shows (whatever name or link leads to it), nor anything that is not a regular
// file: a pipe, a device or a socket would be replaced by a file, or a device written into.
enum class PictureTarget { Writable, IsTheStatisticsFile, NotARegularFile };
PictureTarget CheckPictureTarget(const std::filesystem::path& out, const std::filesystem::path& statisticsFile);

// The chart drawn at `size` (logical pixels) in `format`: PNG at `devicePixelRatio` times that many
// pixels, SVG and PDF as vector drawings whose texts stay text. Throws std::runtime_error when the
// picture's memory cannot be had.
QByteArray EncodePicture(const ChartPicture& chart, PictureFormat format, PictureSize size, double devicePixelRatio = 1);

// Writes `bytes` to `out` through a temporary file beside it, renamed over `out` only once all is
// written: a failure of the program leaves no partial file and an existing file as it was. A link is followed and
// its target replaced. The name is used as the bytes it holds. Throws std::runtime_error with
// "Cannot write file "<full path>". <reason>".
void WriteFileWhole(const std::filesystem::path& out, QByteArrayView bytes);
// Saves `chart` at `size` to `out` in `format`, as the window's save does: never over the
// statistics file it shows nor anything that is not a regular file, and through WriteFileWhole().
// Throws std::runtime_error with the text to show.
void SavePicture(const ChartPicture& chart, PictureFormat format, PictureSize size, double devicePixelRatio,
                 const std::filesystem::path& out, const std::filesystem::path& statisticsFile);

// Writes `bytes` to standard output. Throws std::runtime_error when they cannot all be written.
void WriteToStandardOutput(QByteArrayView bytes);

// The full path shown in messages: absolute, without "." and ".." steps.
std::filesystem::path ShownPath(const std::filesystem::path& file);
