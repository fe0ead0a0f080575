// The hook that every change of a series calls first: the chart's drawing thread reads the series
// between changes, and the widget waits for it there.
#include "chart/LineSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Labels of one to five ASCII bytes for a bulk append.
class DigitLabels {
public:
    std::string_view bytes(std::size_t item) const { return std::string_view("12345").substr(0, 1 + item % 5); }
    QStringView text(std::size_t, QString& scratch) const { return scratch; }
    std::size_t textBytes(std::size_t from, std::size_t to) const { return 5 * (to - from); }
};

// What a reader of the series sees of it: if the hook sees this as it was before the change, no
// part of the change was written before the hook ran.
struct Seen {
    std::size_t count;
    std::uint64_t clearCount;
    AxisRange xRange;
    AxisRange yRange;
    bool xIsIndex;
    bool hasDays;
    std::pair<double, double> allYs;
    QString lastLabel;
    std::optional<DayNumber> lastDay;
    friend bool operator==(const Seen&, const Seen&) = default;
};

Seen seenIn(const LineSeries& series)
{
    const std::size_t n = series.count();
    return {n, series.clearCount(), series.xRange(), series.yRange(), series.xIsIndex(), series.hasDays(),
            n ? series.yMinMax(0, n) : std::pair<double, double>{}, n ? series.label(n - 1) : QString(),
            n ? series.day(n - 1) : std::nullopt};
}

TEST(LineSeriesChange, EveryChangeCallsTheHookBeforeItWritesAnything)
{
    const std::vector<double> ys(3000, 2.5);
    struct Case {
        const char* name;
        std::function<void(LineSeries&)> change;
        bool changes;  // Whether the series is different afterwards.
    };
    const Case cases[] = {
        {"append", [](LineSeries& s) { s.append(double(s.count()), -7, u"новая", 12); }, true},
        {"append off the index", [](LineSeries& s) { s.append(double(s.count()) + 0.5, 7, u"x"); }, true},
        {"append refused", [](LineSeries& s) { s.append(-1, 7, u"back"); }, false},
        {"bulk append on one thread", [&](LineSeries& s) { s.appendBulk(std::span(ys).first(20), DigitLabels()); }, true},
        {"bulk append on two threads", [&](LineSeries& s) { s.appendBulk(ys, DigitLabels(), 1); }, true},
        {"bulk append with days", [&](LineSeries& s) {
             const std::vector<DayNumber> days(ys.size(), 40);
             s.appendBulk(ys, DigitLabels(), 1, days);
         }, true},
        {"clear", [](LineSeries& s) { s.clear(); }, true},
        {"truncate", [](LineSeries& s) { s.truncate(700); }, true},
        {"truncate to nothing", [](LineSeries& s) { s.truncate(0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineSeries* watched = nullptr;
        std::vector<Seen> seen;
        LineSeries series({}, [&] { seen.push_back(seenIn(*watched)); });
        watched = &series;
        for (int i = 0; i < 1000; ++i)
            series.append(i, i % 40, u"y", i % 2 ? NoDay : i);
        const Seen before = seenIn(series);
        seen.clear();
        try {
            c.change(series);
        } catch (const ChartError&) {
            EXPECT_FALSE(c.changes);
        }
        EXPECT_FALSE(seen.empty()) << "the hook was not called";
        for (const Seen& each : seen)
            EXPECT_EQ(each, before) << "the hook saw a change already made";
        EXPECT_EQ(seenIn(series) == before, !c.changes);
    }
}

TEST(LineSeriesChange, TruncatingPastTheEndChangesNothing)
{
    LineSeries series;
    series.append(0, 1, u"a");
    series.append(1, 2, u"b");
    for (const std::size_t count : {std::size_t(2), std::size_t(3), SIZE_MAX}) {
        series.truncate(count);
        EXPECT_EQ(series.count(), 2u);
        EXPECT_EQ(series.clearCount(), 0u);
    }
}

}  // namespace
