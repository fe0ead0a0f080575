#include "batch/StatisticsChart.h"

#include "chart/LineSeries.h"
#include "logic/SwallowFailures.h"
#include "logic/WorkingLines.h"
#include "batch/DisplayText.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

QString ChartTitleText()
{
    return QStringLiteral("Quellbrook Global Statistics \u2014 \u00a9 the Quellbrook team");
}

namespace {

// Whether every byte of `text` lies below 128, where Windows-1251 and Latin-1 agree. A figure text
// is a few bytes: up to 16 of them are tested in two loads that may overlap, without a loop.
bool IsAscii(std::string_view text)
{
    const char* const bytes = text.data();
    const std::size_t length = text.size();
    const auto endsAreAscii = [&]<typename Word>(Word) {
        Word first;
        Word last;
        std::memcpy(&first, bytes, sizeof(Word));
        std::memcpy(&last, bytes + length - sizeof(Word), sizeof(Word));
        return ((first | last) & static_cast<Word>(0x8080808080808080u)) == 0;
    };
    if (length > 16)
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (length >= 8)
        return endsAreAscii(std::uint64_t());
    if (length >= 4)
        return endsAreAscii(std::uint32_t());
    unsigned char bits = 0;
    for (const char c : text)
        bits |= static_cast<unsigned char>(c);
    return bits < 0x80;
}

// Calls `append` with the label of a figure text: its bytes as Latin-1 when they are ASCII, since
// below 128 Windows-1251 and Latin-1 agree and there is nothing to convert; otherwise the text
// converted into `labelBuffer`.
template<typename Append>
void WithLabel(std::string_view figureText, QString& labelBuffer, Append&& append)
{
    if (IsAscii(figureText)) {
        append(QLatin1StringView(figureText.data(), static_cast<qsizetype>(figureText.size())));
        return;
    }
    FromWindows1251(figureText, labelBuffer);
    append(QStringView(labelBuffer));
}

// Below this many points a second thread costs about what it saves.
constexpr std::size_t TwoThreadPoints = 64 * 1024;

// Whether a line with `figure` becomes a point: a figure reads, and a chart point is finite.
bool HasPoint(double figure)
{
    return std::isfinite(figure);
}

// The lines [from, to) of `lines` whose figure makes a point, handed to `into` in order.
void WritePoints(LineSeries::BulkPart& into, const WorkingLines& lines, std::span<const double> figures,
                 std::size_t from, std::size_t to)
{
    // The part is written on this thread's stack, where nothing another thread writes shares its
    // cache line, and handed back at the end.
    LineSeries::BulkPart part = into;
    const auto handBack = qScopeGuard([&] { into = part; });
    QString labelBuffer;
    for (std::size_t index = from; index < to; ++index) {
        const double figure = figures[index];
        if (!HasPoint(figure))
            continue;
        WithLabel(lines.line(index), labelBuffer, [&](auto label) { part.append(figure, label); });
    }
}

// At most the label bytes of the lines [from, to): their text, two bytes a character.
std::size_t LabelBytesOf(const WorkingLines& lines, std::size_t from, std::size_t to)
{
    if (from >= to)
        return 0;
    const std::string_view last = lines.line(to - 1);
    return 2 * static_cast<std::size_t>(last.data() + last.size() - lines.line(from).data());
}

// Appends the points of the lines from `first` on in one bulk append: on two threads, split at a
// line where a label block ends, when there are enough of them. Throws what the series throws,
// leaving it as it was.
void AppendInBulk(LineSeries& series, const WorkingLines& lines, std::span<const double> figures, std::size_t first)
{
    const std::size_t end = lines.count();
    const std::size_t points = static_cast<std::size_t>(std::count_if(figures.begin() + first, figures.begin() + end, HasPoint));
    // The first part ends where count() plus its points reaches a block's end near the middle.
    std::size_t split = end;
    std::size_t firstPoints = points;
    if (points >= TwoThreadPoints) {
        const std::size_t before = series.count();
        firstPoints = (before + points / 2) / LineSeries::BulkAlignment * LineSeries::BulkAlignment - before;
        std::size_t seen = 0;
        for (split = first; seen < firstPoints; ++split)
            seen += HasPoint(figures[split]);
    }
    const LineSeries::BulkPartSize sizes[] = {
        {firstPoints, LabelBytesOf(lines, first, split)},
        {points - firstPoints, LabelBytesOf(lines, split, end)},
    };
    std::vector<LineSeries::BulkPart> parts = series.startBulk(std::span(sizes, split == end ? 1 : 2));
    // A part whose writing fails stops short; finishBulk() then sees it and takes the points back.
    const auto writePart = [&](std::size_t part, std::size_t from, std::size_t to) {
        SwallowFailures([&] { WritePoints(parts[part], lines, figures, from, to); });
    };
    {
        std::jthread second;
        if (split != end) {
            try {
                second = std::jthread(writePart, 1, split, end);
            } catch (const std::system_error&) {
                writePart(1, split, end);
            }
        }
        writePart(0, first, split);
    }
    series.finishBulk(parts);
}

}  // namespace

void AppendFigurePoint(LineSeries& series, double figure, std::string_view figureText, QString& labelBuffer)
{
    WithLabel(figureText, labelBuffer, [&](auto label) {
        if constexpr (std::is_same_v<decltype(label), QLatin1StringView>)
            series.appendAtIndex(figure, label);
        else
            series.append(static_cast<double>(series.count()), figure, label);
    });
}

void AppendFigurePoints(LineSeries& series, const WorkingLines& lines, std::span<const double> figures,
                        std::size_t first, FailedPoint failed)
{
    if (first >= lines.count())
        return;
    try {
        AppendInBulk(series, lines, figures, first);
        return;
    } catch (...) {
        if (failed == FailedPoint::Throw)
            throw;
    }
    // Short of memory for all the points at once: as many as fit, one at a time.
    QString labelBuffer;
    for (std::size_t index = first; index < lines.count(); ++index) {
        const double figure = figures[index];
        if (std::isnan(figure))
            continue;
        SwallowFailures([&] { AppendFigurePoint(series, figure, lines.line(index), labelBuffer); });
    }
}
