#pragma once

#include "output/OutputFile.h"

#include <QByteArray>

#include <filesystem>
#include <optional>
#include <span>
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

// The chart drawn at `size` (logical pixels) in `format`: PNG at `devicePixelRatio` times that many
// pixels, SVG and PDF as vector drawings whose texts stay text. Throws std::runtime_error when the
// picture's memory cannot be had.
QByteArray EncodePicture(const ChartPicture& chart, PictureFormat format, PictureSize size, double devicePixelRatio = 1);

// Saves `chart` at `size` to `out` in `format`, as the window's save does, through
// WriteOutputFile(): never over `protectedFiles` nor anything that is not a regular file. Throws
// OutputError, or std::runtime_error when the picture's memory cannot be had.
void SavePicture(const ChartPicture& chart, PictureFormat format, PictureSize size, double devicePixelRatio,
                 const std::filesystem::path& out, std::span<const FileIdentity> protectedFiles);
