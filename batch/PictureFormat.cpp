/*
 * Maps format names and file names' extensions to PictureFormat. Letter case is ignored only for
 * ASCII letters, so any other byte has to match exactly.
 */
#include "batch/PictureFormat.h"

#include <algorithm>

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Only A to Z are folded to lower case. Other bytes, including those of other
               // encodings, are compared unchanged.
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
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
    // Only the part after the last '/' is searched for a dot, so "out.d/chart" has no extension
    // instead of "d/chart".
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    // ".png" alone is a hidden file's name, not an extension.
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    // The last dot decides: "chart.old.svg" gives Svg. A trailing dot leaves an empty name, which
    // no format matches.
    return PictureFormatOfName(base.substr(dot + 1));
}
