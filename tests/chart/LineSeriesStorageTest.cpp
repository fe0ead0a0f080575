// How a series keeps its points lean: X only once it differs from the index, labels in one byte
// a character where they can be, and found through blocks of points; and how many points come in
// at once, on two threads.
#include "chart/LineSeries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(LineSeriesStorage, LabelsComeBackAsAppendedWhateverTheirCharacters)
{
    struct Case {
        const char* name;
        QString label;
    };
    const Case cases[] = {
        {"ascii", QStringLiteral("12.50")},
        {"latin1_beyond_ascii", QString::fromUtf8("1\u00a0234,5 \u00e9\u00ff")},
        {"cyrillic_is_wide", QString::fromUtf8("\u0441\u0442\u043e 5")},
        {"one_wide_character_among_latin1", QString::fromUtf8("\u00e9\u20ac")},
        {"empty", QString()},
    };
    LineSeries series;
    // Over two thousand points, so labels of every kind sit across the blocks they are found by.
    for (int round = 0; round < 450; ++round) {
        for (const Case& c : cases)
            series.append(static_cast<double>(series.count()), round, c.label);
    }
    ASSERT_EQ(series.count(), 2250u);
    for (std::size_t i = 0; i < series.count(); ++i) {
        const Case& c = cases[i % 5];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(series.label(i), c.label) << "point " << i;
    }
}

TEST(LineSeriesStorage, AnXOffTheIndexKeepsEveryEarlierX)
{
    LineSeries series;
    for (int i = 0; i < 20; ++i)
        series.append(i, i * 10, u"p");
    EXPECT_TRUE(series.xIsIndex());
    series.append(20.5, -1, u"off");
    series.append(21, 4, u"after");
    ASSERT_EQ(series.count(), 22u);
    EXPECT_FALSE(series.xIsIndex());
    EXPECT_EQ(series.x(0), 0.0);
    EXPECT_EQ(series.x(19), 19.0);
    EXPECT_EQ(series.x(20), 20.5);
    EXPECT_EQ(series.x(21), 21.0);
    EXPECT_EQ(series.xRange(), (AxisRange{0, 21}));
    EXPECT_EQ(series.yRange(), (AxisRange{-1, 190}));
    EXPECT_EQ(series.label(21), QStringLiteral("after"));
}

// A bulk append's labels as UTF-8 texts, where a byte below 128 is ASCII and a text has no more
// UTF-16 code units than bytes. It notes the threads that read it, and can break its promises.
class Utf8Labels {
public:
    explicit Utf8Labels(std::vector<std::string> texts)
        : m_texts(std::move(texts))
    {
    }

    std::string_view bytes(std::size_t item) const
    {
        noteThread();
        if (item == m_throwAt)
            throw std::runtime_error("no label");
        return m_texts[item];
    }
    QStringView text(std::size_t item, QString& scratch) const
    {
        scratch = QString::fromUtf8(m_texts[item]);
        return scratch;
    }
    std::size_t textBytes(std::size_t from, std::size_t to) const
    {
        std::size_t bytes = 0;
        for (std::size_t item = from; item < to; ++item)
            bytes += m_texts[item].size();
        return bytes - std::min(bytes, m_promisedShortBy);
    }

    // textBytes() then promises this many bytes fewer than there are.
    void promiseShortBy(std::size_t bytes) { m_promisedShortBy = bytes; }
    void throwAt(std::size_t item) { m_throwAt = item; }
    std::size_t threadsThatRead() const
    {
        const std::lock_guard lock(m_mutex);
        return m_threads.size();
    }

private:
    void noteThread() const
    {
        const std::lock_guard lock(m_mutex);
        m_threads.insert(std::this_thread::get_id());
    }

    std::vector<std::string> m_texts;
    std::size_t m_promisedShortBy = 0;
    std::size_t m_throwAt = SIZE_MAX;
    mutable std::mutex m_mutex;
    mutable std::set<std::thread::id> m_threads;
};

// Item i of the bulk tests: Y = i mod 100, so minima and maxima are known by hand, but no figure
// (NaN) every seventh item and an infinite one every eleventh; and a label of every kind: ASCII,
// Latin-1 beyond ASCII, Cyrillic (kept wide), empty, and 1 to 22 bytes with one character beyond
// ASCII anywhere in them, so that a label of every length tests every byte.
double BulkY(std::size_t i)
{
    if (i % 7 == 3)
        return std::nan("");
    if (i % 11 == 5)
        return i % 2 ? INFINITY : -INFINITY;
    return static_cast<double>(i % 100);
}
std::string BulkText(std::size_t i)
{
    switch (i % 5) {
    case 0: return std::to_string(i);
    case 1: return "\u00e9" + std::to_string(i);
    case 2: return "\u0441\u0442\u043e " + std::to_string(i);
    case 3: return std::string();
    default: {
        std::string text(1 + i % 22, static_cast<char>('a' + i % 26));
        if (i % 3 != 0)
            text.replace(i % text.size(), 1, "\u00ff");
        return text;
    }
    }
}
Utf8Labels BulkLabels(std::size_t items)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < items; ++i)
        texts.push_back(BulkText(i));
    return Utf8Labels(std::move(texts));
}
std::vector<double> BulkYs(std::size_t items)
{
    std::vector<double> ys;
    for (std::size_t i = 0; i < items; ++i)
        ys.push_back(BulkY(i));
    return ys;
}

// Appends what items [0, items) give one at a time, as the reference a bulk append must match: a
// point for each finite Y, at X = count().
void AppendOneByOne(LineSeries& series, std::size_t items)
{
    for (std::size_t i = 0; i < items; ++i) {
        if (std::isfinite(BulkY(i)))
            series.append(static_cast<double>(series.count()), BulkY(i), QString::fromStdString(BulkText(i)));
    }
}

void ExpectSameSeries(const LineSeries& actual, const LineSeries& expected)
{
    ASSERT_EQ(actual.count(), expected.count());
    for (std::size_t i = 0; i < actual.count(); ++i) {
        ASSERT_EQ(actual.x(i), expected.x(i)) << "point " << i;
        ASSERT_EQ(actual.y(i), expected.y(i)) << "point " << i;
        ASSERT_EQ(actual.label(i), expected.label(i)) << "point " << i;
    }
    EXPECT_EQ(actual.xRange(), expected.xRange());
    EXPECT_EQ(actual.yRange(), expected.yRange());
    EXPECT_EQ(actual.xIsIndex(), expected.xIsIndex());
    for (const auto& [first, last] : {std::pair<std::size_t, std::size_t>{0, actual.count()}, {150, 180}, {500, 530}, {299, 301}}) {
        if (last <= actual.count()) {
            EXPECT_EQ(actual.yMinMax(first, last), expected.yMinMax(first, last)) << first << ".." << last;
        }
    }
}

TEST(LineSeriesBulk, GivesTheSeriesThatAppendingItemAfterItemGives)
{
    struct Case {
        const char* name;
        std::size_t before;  // Points appended one by one first.
        std::size_t items;
        std::size_t twoThreadPoints;
        std::size_t threads;
    };
    const Case cases[] = {
        {"below the threshold: one thread", 0, 1500, 2000, 1},
        {"from the threshold on: two threads", 0, 1500, 1000, 2},
        {"after points that end mid-block", 37, 1500, 1, 2},
        {"no label block ends inside: one thread", 600, 300, 1, 1},
        {"no items", 5, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineSeries expected;
        LineSeries actual;
        for (LineSeries* series : {&expected, &actual}) {
            for (std::size_t i = 0; i < c.before; ++i)
                series->append(static_cast<double>(i), -1, u"before");
        }
        const Utf8Labels labels = BulkLabels(c.items);
        actual.appendBulk(BulkYs(c.items), labels, c.twoThreadPoints);
        EXPECT_EQ(labels.threadsThatRead(), c.threads);
        AppendOneByOne(expected, c.items);
        // Points appended one by one after a bulk append continue it.
        expected.append(static_cast<double>(expected.count()), 1, u"after");
        actual.append(static_cast<double>(actual.count()), 1, u"after");
        ExpectSameSeries(actual, expected);
    }
}

TEST(LineSeriesBulk, ManySmallBulkAppendsKeepEveryPoint)
{
    // A followed file's points arrive a few dozen at a time, thousands of times: the arrays grow
    // from the heap into mapped memory and on, keeping every point, label and day as it came.
    const std::size_t items = 45'000;
    const std::size_t bulk = 53;
    const std::vector<double> ys = BulkYs(items);
    LineSeries actual;
    for (std::size_t first = 0; first < items; first += bulk) {
        const std::size_t end = std::min(items, first + bulk);
        std::vector<std::string> texts;
        std::vector<DayNumber> days;
        for (std::size_t i = first; i < end; ++i) {
            texts.push_back(BulkText(i));
            days.push_back(static_cast<DayNumber>(i));
        }
        actual.appendBulk(std::span(ys).subspan(first, end - first), Utf8Labels(std::move(texts)), LineSeries::TwoThreadPoints, days);
    }
    LineSeries expected;
    AppendOneByOne(expected, items);
    ExpectSameSeries(actual, expected);
    std::size_t point = 0;
    for (std::size_t i = 0; i < items; ++i) {
        if (std::isfinite(ys[i])) {
            ASSERT_EQ(actual.day(point++), std::optional<DayNumber>(static_cast<DayNumber>(i))) << "item " << i;
        }
    }
}

TEST(LineSeriesBulk, DaysComeWithTheirItemsAndNoneUntilTheFirst)
{
    LineSeries series;
    series.append(0, 1, u"no day");
    EXPECT_FALSE(series.hasDays());
    // Items whose Y is not finite give no point, and their days go with them.
    const std::vector<double> ys = {1, NAN, 2, 3};
    const std::vector<DayNumber> days = {100, 101, NoDay, 103};
    series.appendBulk(ys, Utf8Labels({"a", "b", "c", "d"}), 1, days);
    ASSERT_TRUE(series.hasDays());
    series.appendBulk(ys, Utf8Labels({"e", "f", "g", "h"}));
    const std::optional<DayNumber> expected[] = {std::nullopt, 100, std::nullopt, 103, std::nullopt, std::nullopt, std::nullopt};
    ASSERT_EQ(series.count(), std::size(expected));
    for (std::size_t i = 0; i < series.count(); ++i)
        EXPECT_EQ(series.day(i), expected[i]) << "point " << i;
    EXPECT_THROW(series.appendBulk(ys, Utf8Labels({"a", "b", "c", "d"}), 1, std::span(days).first(3)), ChartError);
    series.clear();
    EXPECT_FALSE(series.hasDays());
}

TEST(LineSeriesBulk, ABulkAppendSummarisesItsPointsAsAnyOther)
{
    // Y = 0, 1, ..., 99, 0, 1, ...: every stretch's min and max are known by hand.
    std::vector<double> ys;
    for (int i = 0; i < 5000; ++i)
        ys.push_back(i % 100);
    LineSeries series;
    series.appendBulk(ys, Utf8Labels(std::vector<std::string>(ys.size(), "y")), 1);
    EXPECT_EQ(series.yMinMax(0, 5000), std::make_pair(0.0, 99.0));
    EXPECT_EQ(series.yMinMax(150, 180), std::make_pair(50.0, 79.0));
    EXPECT_EQ(series.yMinMax(4210, 4290), std::make_pair(10.0, 89.0));
    EXPECT_EQ(series.yMinMax(299, 301), std::make_pair(0.0, 99.0));
    EXPECT_EQ(series.xRange(), (AxisRange{0, 4999}));
    EXPECT_EQ(series.yRange(), (AxisRange{0, 99}));
    EXPECT_EQ(series.label(4999), QStringLiteral("y"));
}

TEST(LineSeriesBulk, ARefusedBulkAppendLeavesTheSeriesAsItWas)
{
    struct Case {
        const char* name;
        bool xOffTheIndex;          // Points at X = 0 and X = 1000 come first.
        std::size_t promiseShortBy;  // The labels need more bytes than textBytes() says.
        std::size_t throwAt;         // The label source throws at this item.
        const char* error;
    };
    const Case cases[] = {
        {"an X off the index", true, 0, SIZE_MAX, "ChartError"},
        {"labels beyond the bytes promised", false, SIZE_MAX, SIZE_MAX, "ChartError"},
        {"the label source throws on the second thread", false, 0, 1400, "runtime_error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineSeries expected;
        LineSeries series;
        for (LineSeries* each : {&expected, &series}) {
            if (c.xOffTheIndex) {
                each->append(0, 1, u"0");
                each->append(1000, 2, u"1000");
            } else {
                AppendOneByOne(*each, 700);
            }
        }
        Utf8Labels labels = BulkLabels(1500);
        labels.promiseShortBy(c.promiseShortBy);
        labels.throwAt(c.throwAt);
        const std::vector<double> ys = c.xOffTheIndex ? std::vector<double>{2, 3, 4} : BulkYs(1500);
        const char* thrown = "nothing";
        try {
            series.appendBulk(ys, labels, 1);
        } catch (const ChartError&) {
            thrown = "ChartError";
        } catch (const std::runtime_error&) {
            thrown = "runtime_error";
        }
        EXPECT_STREQ(thrown, c.error);
        ExpectSameSeries(series, expected);
        // And the series goes on as if nothing had been tried.
        series.append(2000, 5, u"next");
        expected.append(2000, 5, u"next");
        ExpectSameSeries(series, expected);
    }
}

}  // namespace
