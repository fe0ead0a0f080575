// The date axis's ticks: on calendar boundaries, the finest step whose labels do not overlap.
#include "chart/DateTicks.h"
#include "chart/LineSeries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

DayNumber Day(const char* text)
{
    return *ParseDay(text);
}

// A point for each day, X its index; NoDay for none.
std::unique_ptr<LineSeries> SeriesOf(const std::vector<DayNumber>& days)
{
    auto series = std::make_unique<LineSeries>();
    for (const DayNumber day : days)
        series->append(static_cast<double>(series->count()), 1, u"p", day);
    return series;
}

std::vector<DayNumber> EveryDay(const char* from, const char* to)
{
    std::vector<DayNumber> days;
    for (DayNumber day = Day(from); day <= Day(to); ++day)
        days.push_back(day);
    return days;
}

std::vector<DayNumber> Reversed(std::vector<DayNumber> days)
{
    std::reverse(days.begin(), days.end());
    return days;
}

std::vector<DayNumber> Joined(std::vector<DayNumber> days, const std::vector<DayNumber>& after)
{
    days.insert(days.end(), after.begin(), after.end());
    return days;
}

// Six pixels a character; the series spread over [0, plotRight], the chart 0..600 wide.
std::vector<QString> TickTexts(const LineSeries& series, double plotRight, const DateTexts& texts = {},
                               std::size_t exactLimit = 100000)
{
    const ScaleMap map(series.xRange(), 0, plotRight);
    std::vector<QString> out;
    for (const DateTick& tick : pickDateTicks(series, map, 0, plotRight, texts,
                                              [](QStringView text) { return 6.0 * double(text.size()); }, exactLimit, 0,
                                              std::max(600.0, plotRight))
                                    .ticks)
        out.push_back(QString::number(tick.point) + u'@' + tick.text);
    return out;
}

TEST(DateTicks, TheFinestStepWhoseLabelsDoNotOverlap)
{
    struct Case {
        const char* name;
        std::vector<DayNumber> days;
        double plotRight;
        std::vector<QString> ticks;
    };
    const Case cases[] = {
        {"a_week_by_days", EveryDay("02.03.2026", "08.03.2026"), 600,
         {"0@02.03.2026", "1@03.03", "2@04.03", "3@05.03", "4@06.03", "5@07.03", "6@08.03"}},
        {"a_month_by_mondays_from_the_first", EveryDay("01.03.2026", "31.03.2026"), 600,
         {"1@02.03.2026", "8@09.03", "15@16.03", "22@23.03", "29@30.03"}},
        {"a_year_boundary_writes_the_new_year", EveryDay("15.12.2026", "15.01.2027"), 620,
         {"6@21.12.2026", "13@28.12", "20@04.01.2027", "27@11.01"}},
        {"five_years_by_years", EveryDay("01.01.2026", "31.12.2030"), 1000,
         {"0@2026", "365@2027", "730@2028", "1096@2029", "1461@2030"}},
        {"a_gap_ticks_the_first_point_after_it",
         {Day("30.01.2026"), Day("31.01.2026"), Day("02.04.2026"), Day("03.04.2026")}, 90, {"2@02.04.2026"}},
        {"days_out_of_order_tick_once_they_pass_the_last",
         {Day("05.03.2026"), Day("03.03.2026"), Day("04.03.2026"), Day("06.03.2026"), Day("06.03.2026")}, 400,
         {"0@05.03.2026", "3@06.03"}},
        {"points_without_a_day_get_none", {NoDay, Day("03.03.2026"), NoDay, Day("04.03.2026")}, 300,
         {"1@03.03.2026", "3@04.03"}},
        {"no_days_at_all", {NoDay, NoDay, NoDay}, 300, {}},
        // The mirror image of a_year_boundary_writes_the_new_year: the same Mondays, each at the
        // last point of its week, the year written on the first label from the left and where it changes.
        {"newest_first_ticks_the_same_days_mirrored", Reversed(EveryDay("15.12.2026", "15.01.2027")), 620,
         {"4@11.01.2027", "11@04.01", "18@28.12.2026", "25@21.12"}},
        // The mirror image of days_out_of_order_tick_once_they_pass_the_last.
        {"newest_first_out_of_order", {Day("06.03.2026"), Day("06.03.2026"), Day("04.03.2026"), Day("03.03.2026"), Day("05.03.2026")},
         400, {"1@06.03.2026", "4@05.03"}},
        // March to December, then January and February of the same year: the months after the wrap
        // are labelled too, the first of them with its year, as it comes before the label beside it.
        {"days_that_wrap_around_tick_on_both_sides",
         Joined(EveryDay("01.03.2026", "31.12.2026"), EveryDay("01.01.2026", "28.02.2026")), 1000,
         {"0@Mar 2026", "31@Apr", "61@May", "92@Jun", "122@Jul", "153@Aug", "184@Sep", "214@Oct", "245@Nov",
          "275@Dec", "306@Jan 2026", "337@Feb"}},
        {"newest_first_wrapped_around_mirrors_it",
         Reversed(Joined(EveryDay("01.03.2026", "31.12.2026"), EveryDay("01.01.2026", "28.02.2026"))), 1000,
         {"27@Feb 2026", "58@Jan", "89@Dec 2026", "119@Nov", "150@Oct", "180@Sep", "211@Aug", "242@Jul", "272@Jun",
          "303@May", "333@Apr", "364@Mar"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TickTexts(*SeriesOf(c.days), c.plotRight), c.ticks) << c.name;
}

TEST(DateTicks, MonthsByTheirRegionalShortNamesWithTheYearWhereItChanges)
{
    const DateTexts russian = DateTextsOf(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(russian.dayMonthYear, "dd.MM.yyyy");
    EXPECT_EQ(russian.dayMonth, "dd.MM");
    const std::vector<QString> ticks = TickTexts(*SeriesOf(EveryDay("20.10.2026", "10.03.2027")), 600, russian);
    const std::vector<QString> expected = {"12@" + russian.monthNames[10] + " 2026", "42@" + russian.monthNames[11],
                                           "73@" + russian.monthNames[0] + " 2027", "104@" + russian.monthNames[1],
                                           "132@" + russian.monthNames[2]};
    EXPECT_EQ(ticks, expected);
}

TEST(DateTicks, ThePointsOfEachColumnGiveTheTicksThatEveryPointGives)
{
    // 200,000 days in order, some without a day: looked at column by column and point by point.
    std::vector<DayNumber> days;
    for (DayNumber day = Day("01.01.1900"); days.size() < 200000; ++day)
        days.push_back(day % 97 == 0 ? NoDay : day);
    const auto owner = SeriesOf(days);
    const LineSeries& series = *owner;
    EXPECT_EQ(TickTexts(series, 1000, {}, 4000), TickTexts(series, 1000, {}, 1000000));
    EXPECT_FALSE(TickTexts(series, 1000, {}, 4000).empty());

    // The same days newest first, and wrapped around: their later half written before the earlier.
    const std::vector<DayNumber> wrapped =
        Joined({days.begin() + 123457, days.end()}, {days.begin(), days.begin() + 123457});
    for (const auto& [row, order] : {std::pair{"newest first", Reversed(days)}, std::pair{"wrapped", wrapped}}) {
        SCOPED_TRACE(row);
        const auto other = SeriesOf(order);
        EXPECT_EQ(TickTexts(*other, 1000, {}, 4000), TickTexts(*other, 1000, {}, 1000000));
        EXPECT_GE(TickTexts(*other, 1000, {}, 4000).size(), TickTexts(series, 1000, {}, 4000).size());
    }
}

TEST(DateTicks, AFileWrittenNewestFirstIsLabelledAsItsMirrorImage)
{
    // 400 days to the last of 2026, oldest first and newest first, looked at point by point and
    // column by column: the same days are labelled, each at its mirrored point.
    const std::vector<DayNumber> oldestFirst = EveryDay("27.11.2025", "31.12.2026");
    ASSERT_EQ(oldestFirst.size(), 400u);
    const auto forward = SeriesOf(oldestFirst);
    const auto backward = SeriesOf(Reversed(oldestFirst));
    for (const std::size_t exactLimit : {std::size_t(100000), std::size_t(50)}) {
        SCOPED_TRACE(exactLimit);
        const auto ticksOf = [&](const LineSeries& series) {
            const ScaleMap map(series.xRange(), 0, 1000);
            return pickDateTicks(series, map, 0, 1000, {}, [](QStringView text) { return 6.0 * double(text.size()); },
                                 exactLimit, 0, 1000);
        };
        const DateTicks ascending = ticksOf(*forward);
        const DateTicks descending = ticksOf(*backward);
        EXPECT_EQ(ascending.step, DateStepSize{DateStep::Month});
        EXPECT_EQ(descending.step, ascending.step);
        ASSERT_EQ(ascending.ticks.size(), 13u);
        ASSERT_EQ(descending.ticks.size(), ascending.ticks.size());
        for (std::size_t i = 0; i < ascending.ticks.size(); ++i) {
            const std::size_t mirrored = descending.ticks[descending.ticks.size() - 1 - i].point;
            EXPECT_EQ(mirrored, oldestFirst.size() - 1 - ascending.ticks[i].point) << i;
            EXPECT_EQ(backward->day(mirrored), forward->day(ascending.ticks[i].point)) << i;
        }
        EXPECT_EQ(descending.ticks.front().text, "Dec 2026");
        EXPECT_EQ(descending.ticks.back().text, "Dec 2025");
    }
}

TEST(DateTicks, TheShortFormatWithoutItsYear)
{
    const std::pair<const char*, const char*> formats[] = {
        {"dd.MM.yyyy", "dd.MM"}, {"M/d/yy", "M/d"}, {"yyyy-MM-dd", "MM-dd"}, {"dd/MM/yyyy", "dd/MM"},
        {"d MMM yyyy", "d MMM"}, {"yyyy/M/d", "M/d"}, {"dd.MM.", "dd.MM."},
    };
    for (const auto& [format, shorter] : formats)
        EXPECT_EQ(WithoutYear(format), shorter) << format;
}

}  // namespace
