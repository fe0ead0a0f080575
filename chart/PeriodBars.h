#pragma once

#include "chart/Axis.h"
#include "chart/LineSeries.h"
#include "logic/DayOfLine.h"
#include "logic/Periods.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

// The chart's views by periods: one bar a week, month, quarter, year or weekday, from zero to what
// the points of that period earned. The view by days, the line, is no period view and is written
// as an empty std::optional<PeriodKind> wherever a view is chosen.

// The menu's and the legend's name of a view: «По дням» for the line, «По месяцам» and so on.
QString viewName(std::optional<PeriodKind> view);

// The Russian noun after a count, by the logic's rule (RussianPluralOf()).
QStringView pluralForm(std::uint64_t count, QStringView one, QStringView few, QStringView many);
// The count and its noun: «1 строка», «3 строки», «11 строк».
QString countWithNoun(std::uint64_t count, QStringView one, QStringView few, QStringView many);

// A period as the chart writes it in `locale`: under a Russian locale «нед. 11, 2026» (the ISO
// week and its week-year), «март 2026» (the standalone month name), «I кв. 2026», «2026» and «Пн»
// to «Вс»; under any other, the locale's own standalone month and day names, the week as
// «2026-W11» and the quarter as «Q1 2026», the forms a spreadsheet or a ledger writes there.
QString periodLabel(Period period, const QLocale& locale);

// The bars of one period view over a chart's points, made once a change of the points or of the
// view: the totals of the points' Ys by their days in point order (TotalsByPeriod()), and a series
// of one point a period, X its index, Y its total (the average for a weekday), labelled as
// periodLabel() writes it, that the axes, the zoom, the labels and the readout use as they use the
// points of the line.
struct PeriodBars {
    PeriodTotals totals;
    LineSeries series;
    // The legend's lines: the view's name with the number of periods, then the lines without a
    // day where there are some.
    QStringList legend;

    // The bar's height: the average for a weekday, the total for any other period.
    static double heightOf(PeriodKind kind, const PeriodTotal& total);
    // The range the axes show at automatic scaling: every bar whole, and the left axis from 0 with
    // a twentieth more beyond the tallest bar.
    AxisRange bottomRange() const;
    AxisRange leftRange() const;
    // Where the daily goal's mark over bar `index` stands: the goal times the days of its period
    // that hold a line (PeriodTotal::days), the total its bar reaches where each of them reached the
    // goal; over a weekday's bar, a day's average, the goal itself. Nothing where the product
    // leaves the double range.
    std::optional<double> goalMarkOf(std::size_t index, double goal) const;
};

// The days of the loads' lines that have no figure, which a period counts among its days: the one
// place where the window's and the picture's period views get them, so the periods' days are the
// summary's.
inline std::span<const DayNumber> daysWithoutFigureOf(const LineSeries& series)
{
    return series.daysWithoutFigure();
}

// The bars of the `kind` view of `points`; `daysWithoutFigure` are the days of the loads' lines
// that have no figure, counted among the periods' days.
std::shared_ptr<const PeriodBars> makePeriodBars(const LineSeries& points, PeriodKind kind,
                                                 std::span<const DayNumber> daysWithoutFigure, const QLocale& locale);
