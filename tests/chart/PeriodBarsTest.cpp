// The chart's period views: the Russian plural rule, the periods' labels in a locale, and the bars
// of a small series with their heights, partial ends, labels, legend and automatic ranges.
#include "chart/PeriodBars.h"
#include "chart/LineSeries.h"
#include "logic/DayOfLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Turns a day text into a `DayNumber` by dereferencing `ParseDay`'s result. Every text used in
// this file parses.
DayNumber Day(const char* text)
{
    return *ParseDay(text);
}

// The rows follow the Russian rule. Counts ending in 11–14 take the third form. Otherwise a last
// digit of 1 takes the first form, 2–4 the second, and anything else the third. For example, 111 →
// 11 → «строк», while 1024 → 24 → 4 → «строки».
TEST(PeriodBars, ThePluralRuleTakesTheLastTwoDigits)
{
    const struct {
        std::uint64_t count;
        const char16_t* lines;
        const char16_t* days;
    } cases[] = {
        {0, u"0 строк", u"0 дней"},       {1, u"1 строка", u"1 день"},     {2, u"2 строки", u"2 дня"},
        {4, u"4 строки", u"4 дня"},       {5, u"5 строк", u"5 дней"},      {11, u"11 строк", u"11 дней"},
        {12, u"12 строк", u"12 дней"},    {14, u"14 строк", u"14 дней"},   {21, u"21 строка", u"21 день"},
        {22, u"22 строки", u"22 дня"},    {25, u"25 строк", u"25 дней"},   {101, u"101 строка", u"101 день"},
        {111, u"111 строк", u"111 дней"}, {112, u"112 строк", u"112 дней"}, {1024, u"1024 строки", u"1024 дня"},
    };
    for (const auto& c : cases) {
        // `countWithNoun` takes the count and the three noun forms in that order: one, few, many.
        EXPECT_EQ(countWithNoun(c.count, u"строка", u"строки", u"строк"), QString::fromUtf16(c.lines)) << c.count;
        EXPECT_EQ(countWithNoun(c.count, u"день", u"дня", u"дней"), QString::fromUtf16(c.days)) << c.count;
    }
}

TEST(PeriodBars, PeriodsAreLabelledInTheLocalesOwnWords)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const struct {
        PeriodKind kind;
        const char* day;
        const char16_t* inRussian;
        const char16_t* inEnglish;
    } cases[] = {
        {PeriodKind::Week, "2026-03-11", u"нед. 11, 2026", u"2026-W11"},
        // The first of January 2027 is in the last week of 2026, its week-year.
        {PeriodKind::Week, "2027-01-01", u"нед. 53, 2026", u"2026-W53"},
        // The standalone name, not the genitive «марта».
        {PeriodKind::Month, "2026-03-11", u"март 2026", u"March 2026"},
        {PeriodKind::Month, "2025-12-31", u"декабрь 2025", u"December 2025"},
        {PeriodKind::Quarter, "2026-03-31", u"I кв. 2026", u"Q1 2026"},
        {PeriodKind::Quarter, "2026-04-01", u"II кв. 2026", u"Q2 2026"},
        {PeriodKind::Quarter, "2026-08-15", u"III кв. 2026", u"Q3 2026"},
        {PeriodKind::Quarter, "2026-12-31", u"IV кв. 2026", u"Q4 2026"},
        {PeriodKind::Year, "2026-06-01", u"2026", u"2026"},
        {PeriodKind::Weekday, "2026-03-09", u"Пн", u"Mon"},
        {PeriodKind::Weekday, "2026-03-15", u"Вс", u"Sun"},
    };
    for (const auto& c : cases) {
        // The same `Period` is labelled in both locales, so only the wording differs, never which
        // period the day falls in. Weeks follow ISO numbering and its week-year.
        const Period period = PeriodOf(Day(c.day), c.kind);
        EXPECT_EQ(periodLabel(period, russian), QString::fromUtf16(c.inRussian)) << c.day;
        EXPECT_EQ(periodLabel(period, english), QString::fromUtf16(c.inEnglish)) << c.day;
    }
}

// March 2026 from its 30th, April whole, May to its 2nd, and a point without a day.
class PeriodBarsOfASeries : public ::testing::Test {
protected:
    // The point at X 3 has no day, so period totals leave it out and it is counted in the legend
    // instead. The dated points span 30 March to 2 May 2026.
    PeriodBarsOfASeries()
    {
        series.append(0, 10, u"10", Day("2026-03-30"));
        series.append(1, 20, u"20", Day("2026-03-31"));
        series.append(2, 5, u"5", Day("2026-04-01"));
        series.append(3, 7, u"7");
        series.append(4, 1.5, u"1,5", Day("2026-04-30"));
        series.append(5, 100, u"100", Day("2026-05-02"));
    }

    // `operator==` lets whole vectors of bars be compared in one assertion. `operator<<` lets
    // gtest print a mismatching bar readably.
    struct Bar {
        double height;
        bool partial;
        QString label;
        friend bool operator==(const Bar&, const Bar&) = default;
        friend std::ostream& operator<<(std::ostream& out, const Bar& bar)
        {
            return out << bar.height << (bar.partial ? " partial " : " whole ") << bar.label.toStdString();
        }
    };
    // Reads bar i from the bar series and from `totals.periods[i]` together. This relies on both
    // holding one entry per period in the same order.
    std::vector<Bar> barsOf(const PeriodBars& bars)
    {
        std::vector<Bar> out;
        for (std::size_t i = 0; i < bars.series.count(); ++i)
            out.push_back({bars.series.y(i), bars.totals.isPartial(bars.totals.periods[i]), bars.series.label(i)});
        return out;
    }

    LineSeries series;
    const QLocale russian{QLocale::Russian, QLocale::Russia};
};

TEST_F(PeriodBarsOfASeries, MonthsAreTotalsFromZeroWithTheirPartialEnds)
{
    const std::shared_ptr<const PeriodBars> bars = makePeriodBars(series, PeriodKind::Month, {}, russian);
    // March is 10 + 20 = 30 and partial because the data starts on the 30th. April is 5 + 1.5 =
    // 6.5 and whole because it lies inside the data. May is 100 and partial because the data ends
    // on the 2nd. The undated point is excluded from every bar.
    EXPECT_EQ(barsOf(*bars), (std::vector<Bar>{{30, true, "март 2026"}, {6.5, false, "апрель 2026"}, {100, true, "май 2026"}}));
    // X is the period's index.
    EXPECT_TRUE(bars->series.xIsIndex());
    EXPECT_EQ(bars->legend, QStringList({"По месяцам: 3", "без даты: 1 строка"}));
    // The three bars sit at indices 0 to 2, and the range adds half a bar on each side.
    EXPECT_EQ(bars->bottomRange(), (AxisRange{-0.5, 2.5}));
    // The range runs from zero up to the top bar of 100 plus a twentieth of it, giving 105. The
    // year test below shows the same margin applied downward.
    EXPECT_EQ(bars->leftRange(), (AxisRange{0, 105}));
}

TEST_F(PeriodBarsOfASeries, WeeksAndWeekdays)
{
    const std::shared_ptr<const PeriodBars> weeks = makePeriodBars(series, PeriodKind::Week, {}, russian);
    // The first week starts on the first day, a Monday: whole; the last ends after the last day.
    EXPECT_EQ(barsOf(*weeks), (std::vector<Bar>{{35, false, "нед. 14, 2026"}, {101.5, true, "нед. 18, 2026"}}));
    // A weekday's bar is its average; a weekday is never partial.
    series.append(6, 30, u"30", Day("2026-04-06"));
    const std::shared_ptr<const PeriodBars> weekdays = makePeriodBars(series, PeriodKind::Weekday, {}, russian);
    EXPECT_EQ(barsOf(*weekdays), (std::vector<Bar>{{20, false, "Пн"},
                                                   {20, false, "Вт"},
                                                   {5, false, "Ср"},
                                                   {1.5, false, "Чт"},
                                                   {100, false, "Сб"}}));
    // The legend's count is the number of bars, five here, not the seven weekdays.
    EXPECT_EQ(weekdays->legend.value(0), "По дням недели: 5");
}

TEST_F(PeriodBarsOfASeries, TheLeftAxisKeepsZeroUnderBarsBelowIt)
{
    LineSeries losses;
    losses.append(0, -5, u"-5", Day("2026-03-01"));
    losses.append(1, -2, u"-2", Day("2027-03-01"));
    const std::shared_ptr<const PeriodBars> bars = makePeriodBars(losses, PeriodKind::Year, {}, russian);
    // With only negative bars, the range runs from −5 minus a twentieth of 5 up to zero.
    EXPECT_EQ(bars->leftRange(), (AxisRange{-5.25, 0}));
    EXPECT_EQ(bars->legend, QStringList({"По годам: 2"}));
}

TEST_F(PeriodBarsOfASeries, PointsWithoutAnyDayGiveNoBarsAndTheirCount)
{
    LineSeries noDays;
    noDays.append(0, 1, u"1");
    noDays.append(1, 2, u"2");
    const std::shared_ptr<const PeriodBars> bars = makePeriodBars(noDays, PeriodKind::Quarter, {}, russian);
    EXPECT_TRUE(bars->series.empty());
    // Two undated lines take the second plural form, and the count of periods is zero.
    EXPECT_EQ(bars->legend, QStringList({"По кварталам: 0", "без даты: 2 строки"}));
}

}
