#pragma once

#include <optional>
#include <string_view>

// A picture's kinds and sizes, as the command line and the save dialog name them. Plain C++: the
// command line's grammar reads these without anything that draws.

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
