// The chart of a statistics file in the window's words: the readout of a day and the box of a
// stretch of days.
#include "batch/ChartTexts.h"
#include "chart/LineSeries.h"
#include "chart/RangeStatistics.h"
#include "logic/DayOfLine.h"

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

}
