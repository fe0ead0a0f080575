#include "batch/VectorPageSize.h"

#include <array>
#include <charconv>
#include <string>
#include <string_view>

namespace {

// A number as SVG and PDF write one: plain decimals, no exponent, no more digits than it needs.
std::string DecimalText(double value)
{
    std::array<char, 64> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return error == std::errc() ? std::string(text.data(), end) : std::string();
}

// The value of attribute `name` in the element text `element`: where it starts and how long it is.
struct AttributeValue {
    qsizetype start = -1;
    qsizetype length = 0;
};
AttributeValue FindAttribute(QByteArrayView element, QByteArrayView name)
{
    for (qsizetype at = element.indexOf(name); at > 0; at = element.indexOf(name, at + 1)) {
        // A whole name, so that width is not found in stroke-width.
        const char before = element[at - 1];
        if ((before == ' ' || before == '\n' || before == '\t' || before == '\r')
            && element.sliced(at + name.size()).startsWith("=\"")) {
            const qsizetype value = at + name.size() + 2;
            const qsizetype close = element.indexOf('"', value);
            if (close < 0)
                return {};
            return {value, close - value};
        }
    }
    return {};
}

}

QByteArray WithSvgSizeInPixels(QByteArray svg, QSize sizePx)
{
    const qsizetype start = svg.indexOf("<svg");
    const qsizetype end = start < 0 ? -1 : svg.indexOf('>', start);
    if (end < 0)
        return svg;
    const QByteArrayView element = QByteArrayView(svg).sliced(start, end - start);
    const AttributeValue width = FindAttribute(element, "width");
    const AttributeValue height = FindAttribute(element, "height");
    if (width.start < 0 || height.start < 0)
        return svg;
    // The later attribute first, so that the earlier one's place still holds.
    const auto replace = [&](AttributeValue value, int pixels) {
        svg.replace(start + value.start, value.length, QByteArray::number(pixels));
    };
    if (width.start > height.start) {
        replace(width, sizePx.width());
        replace(height, sizePx.height());
    } else {
        replace(height, sizePx.height());
        replace(width, sizePx.width());
    }
    return svg;
}

QByteArray WithPdfPageInPixels(QByteArray pdf, QSize sizePx)
{
    constexpr std::string_view Key = "/MediaBox [";
    const qsizetype open = pdf.indexOf(Key.data());
    const qsizetype first = open < 0 ? -1 : open + qsizetype(Key.size());
    const qsizetype close = first < 0 ? -1 : pdf.indexOf(']', first);
    if (close < 0)
        return pdf;
    // Lower left x and y, upper right x and y, in points.
    std::array<double, 4> box{};
    const char* next = pdf.constData() + first;
    const char* const boxEnd = pdf.constData() + close;
    for (double& number : box) {
        while (next < boxEnd && *next == ' ')
            ++next;
        const auto [end, error] = std::from_chars(next, boxEnd, number);
        if (error != std::errc())
            return pdf;
        next = end;
    }
    // QPdfWriter places the drawing's top at the rounded page's top and its left at the left edge:
    // the exact page keeps those, and takes the rest off at the right and the bottom.
    const double widthPt = sizePx.width() * 0.75;
    const double heightPt = sizePx.height() * 0.75;
    const std::string exact = DecimalText(box[0]) + ' ' + DecimalText(box[3] - heightPt) + ' '
                              + DecimalText(box[0] + widthPt) + ' ' + DecimalText(box[3]);
    // QPdfWriter writes each number with six decimals and the exact box needs at most two, so it
    // fits; were that to change, the page keeps its rounded size rather than move the bytes after it.
    const qsizetype room = close - first;
    if (qsizetype(exact.size()) > room)
        return pdf;
    pdf.replace(first, room, QByteArray(exact.data(), qsizetype(exact.size())).leftJustified(room, ' '));
    return pdf;
}
