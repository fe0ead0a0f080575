// The chart of a statistics file in the window's words: the readout of a day and the box of a
// stretch of days.
#include "batch/ChartTexts.h"
#include "chart/LineSeries.h"
#include "chart/RangeStatistics.h"
#include "logic/DayOfLine.h"
#include "logic/Periods.h"

#include <QString>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(ChartTexts, TheReadoutNumbersFromOneNamesTheDayAndCutsALongLabel)
{
    LineSeries series;
    series.append(0, 1, u"125,40");
    series.append(1, 1, QString(200, u'7'));
    series.append(2, 1, u"119,85", *ParseDay("11.03.2026"));
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    EXPECT_EQ(PointReadoutText(series, 0, russian), "Точка 1: 125,40");
    EXPECT_EQ(PointReadoutText(series, 1, russian), "Точка 2: " + QString(79, u'7') + u'…');
    EXPECT_EQ(PointReadoutText(series, 2, russian), "Точка 3, 11.03.2026: 119,85");
    // The day as the regional settings write it.
    EXPECT_EQ(PointReadoutText(series, 2, QLocale(QLocale::English, QLocale::UnitedStates)), "Точка 3, 3/11/26: 119,85");
    EXPECT_EQ(PointReadoutText(series, 2, QLocale(QLocale::German, QLocale::Germany)), "Точка 3, 11.03.26: 119,85");
    // Where the view shows no point, the two it lies between; a point without a day by its number.
    series.append(3, 1, u"90", *ParseDay("12.03.2026"));
    const ChartWording wording = EarningsChartWording();
    EXPECT_EQ(wording.between(series, 2, russian), "между точками 3 (11.03.2026) и 4 (12.03.2026)");
    EXPECT_EQ(wording.between(series, 1, russian), "между точками 2 и 3 (11.03.2026)");
}

TEST(ChartTexts, TheBoxNamesDaysOrPointsAndWordsTheSumsAsTheSummary)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    LineSeries series;
    series.append(0, 125.4, u"125,4", *ParseDay("02.03.2026"));
    series.append(1, 7, u"7", *ParseDay("03.03.2026"));
    series.append(2, 250.25, u"250,25", *ParseDay("04.03.2026"));
    series.append(3, 7, u"7");
    EXPECT_EQ(StretchStatisticsLines(series, statisticsOf(series, 0, 3), ',', russian),
              QStringList({"Дни: 02.03.2026 – 04.03.2026", "Всего дней 3", "Всего заработано 382,65 $",
                           "Средний заработок 127,55 $", "Наименьший 7 $, 03.03.2026",
                           "Наибольший 250,25 $, 04.03.2026"}));
    // The last point has no day: the stretch goes by point numbers, an extreme by its number.
    EXPECT_EQ(StretchStatisticsLines(series, statisticsOf(series, 3, 4), '.', russian),
              QStringList({"Точки: 4 – 4", "Всего дней 1", "Всего заработано 7 $", "Средний заработок 7 $",
                           "Наименьший 7 $, точка 4", "Наибольший 7 $, точка 4"}));
    // Handed to a chart, the chart's separator is the summary's.
    EXPECT_EQ(EarningsChartWording().statistics(series, statisticsOf(series, 0, 3), {u',', u' '}, russian).value(2),
              "Всего заработано 382,65 $");
    EXPECT_EQ(EarningsChartWording().readout(series, 2, russian), "Точка 3, 04.03.2026: 250,25");
    // A day whose line has no figure counts among the days, as the summary counts it.
    const DayNumber noFigure[] = {*ParseDay("03.03.2026")};
    series.addLinesWithoutFigure(1, noFigure);
    EXPECT_EQ(StretchStatisticsLines(series, statisticsOf(series, 0, 3), ',', russian).mid(1, 3),
              QStringList({"Всего дней 4 (с цифрой: 3)", "Всего заработано 382,65 $", "Средний заработок 95,6625 $"}));
    EXPECT_EQ(StretchStatisticsLines(series, statisticsOf(series, 2, 3), ',', russian).value(1), "Всего дней 1");
}


TEST(ChartTexts, TheReadoutOverABarTellsTotalAverageChangeAndAPartialPeriod)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const struct {
        std::vector<std::pair<const char*, double>> lines;
        PeriodKind kind;
        std::size_t index;
        char decimal;
        const char16_t* readout;
    } cases[] = {
        // A whole month with nothing before it; the next month, partial, against it.
        {{{"2026-02-01", 1000}, {"2026-02-28", 1718.2}, {"2026-03-01", 3000}, {"2026-03-12", 54.5}},
         PeriodKind::Month, 0, ',', u"февраль 2026: 2718,2 $ за 2 дня, в среднем 1359,1 $"},
        {{{"2026-02-01", 1000}, {"2026-02-28", 1718.2}, {"2026-03-01", 3000}, {"2026-03-12", 54.5}},
         PeriodKind::Month, 1, ',',
         u"март 2026: 3054,5 $ за 2 дня, в среднем 1527,25 $; +12,4 % (февраль 2026: 2718,2 $); "
         u"неполный месяц (12 из 31 дня)"},
        // A fall; a whole month on both sides.
        {{{"2026-01-01", 100}, {"2026-01-31", 100}, {"2026-02-01", 50}, {"2026-02-28", 100}},
         PeriodKind::Month, 1, ',', u"февраль 2026: 150 $ за 2 дня, в среднем 75 $; -25,0 % (январь 2026: 200 $)"},
        // Nothing to compare with where the month before earned 0.
        {{{"2026-01-01", 0}, {"2026-01-31", 0}, {"2026-02-01", 5}},
         PeriodKind::Month, 1, ',', u"февраль 2026: 5 $ за 1 день, в среднем 5 $; неполный месяц (1 из 28 дней)"},
        {{{"2026-03-11", 10}, {"2026-03-13", 20}},
         PeriodKind::Week, 0, ',', u"нед. 11, 2026: 30 $ за 2 дня, в среднем 15 $; неполная неделя (3 из 7 дней)"},
        {{{"2026-12-30", 1.5}, {"2026-12-31", 2}},
         PeriodKind::Year, 0, '.', u"2026: 3.5 $ за 2 дня, в среднем 1.75 $; неполный год (2 из 365 дней)"},
        // A weekday: the average over its lines, with their count.
        {{{"2026-03-09", 100}, {"2026-03-10", 1}, {"2026-03-16", 154.6}},
         PeriodKind::Weekday, 0, ',', u"Пн: в среднем 127,3 $ за 2 дня"},
    };
    for (const auto& c : cases) {
        std::vector<double> figures;
        std::vector<DayNumber> days;
        for (const auto& [day, figure] : c.lines) {
            days.push_back(*ParseDay(day));
            figures.push_back(figure);
        }
        const PeriodTotals totals = TotalsByPeriod(figures, days, c.kind);
        EXPECT_EQ(PeriodReadoutText(totals, c.index, c.decimal, russian), QString::fromUtf16(c.readout));
    }
    // Handed to a chart, the chart's separator is the summary's.
    const std::vector<double> figures = {1.5, 2};
    const std::vector<DayNumber> days = {*ParseDay("2026-12-30"), *ParseDay("2026-12-31")};
    EXPECT_EQ(EarningsChartWording().periodReadout(TotalsByPeriod(figures, days, PeriodKind::Year), 0, {u',', u' '}, russian),
              "2026: 3,5 $ за 2 дня, в среднем 1,75 $; неполный год (2 из 365 дней)");
}

}
