#include "ui/StatisticsChart.h"

#include "chart/LineSeries.h"
#include "logic/SwallowFailures.h"
#include "logic/WorkingLines.h"
#include "ui/DisplayText.h"

#include <algorithm>
#include <cmath>
#include <new>

QString ChartTitleText()
{
    return QStringLiteral("Quellbrook Global Statistics \u2014 \u00a9 the Quellbrook team");
}

void AppendFigurePoint(LineSeries& series, double figure, std::string_view figureText, QString& labelBuffer)
{
    // Below 128 Windows-1251 and Latin-1 agree, so a figure text of digits and signs reaches the
    // chart as its bytes, with nothing to convert.
    if (std::all_of(figureText.begin(), figureText.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        series.appendAtIndex(figure, QLatin1StringView(figureText.data(), static_cast<qsizetype>(figureText.size())));
        return;
    }
    FromWindows1251(figureText, labelBuffer);
    series.append(static_cast<double>(series.count()), figure, labelBuffer);
}

void AppendFigurePoints(LineSeries& series, const WorkingLines& lines, std::span<const double> figures,
                        std::size_t first, FailedPoint failed)
{
    if (first >= lines.count())
        return;
    // At most a point a line, and a label no longer than its line: the room is address space until
    // points are written into it. Without it the appends make their own room as they go.
    try {
        series.reserve(lines.count() - first, lines.text().size());
    } catch (const std::bad_alloc&) {
    }
    QString labelBuffer;
    for (std::size_t index = first; index < lines.count(); ++index) {
        const double figure = figures[index];
        if (std::isnan(figure))
            continue;
        if (failed == FailedPoint::Skip)
            SwallowFailures([&] { AppendFigurePoint(series, figure, lines.line(index), labelBuffer); });
        else
            AppendFigurePoint(series, figure, lines.line(index), labelBuffer);
    }
}
