#pragma once

#include "batch/PictureFormat.h"
#include "output/OutputFile.h"

#include <QByteArray>

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

struct ChartPicture;

// The chart as a file: drawn in one of its formats, and saved through the one writer.

// The chart drawn at `size` (logical pixels) in `format`: PNG at `devicePixelRatio` times that many
// pixels, SVG and PDF as vector drawings whose texts stay text. Throws std::runtime_error when the
// picture's memory cannot be had.
QByteArray EncodePicture(const ChartPicture& chart, PictureFormat format, PictureSize size, double devicePixelRatio = 1);

// Saves `chart` at `size` to `out` in `format`, as the window's save does, through
// WriteOutputFile(): never over `protectedFiles` nor anything that is not a regular file. Throws
// OutputError, or std::runtime_error when the picture's memory cannot be had.
void SavePicture(const ChartPicture& chart, PictureFormat format, PictureSize size, double devicePixelRatio,
                 const std::filesystem::path& out, std::span<const FileIdentity> protectedFiles);
