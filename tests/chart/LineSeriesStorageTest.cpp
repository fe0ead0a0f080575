// How a series keeps its points lean: X only once it differs from the index, labels in one byte
// a character where they can be, and found through blocks of points.
#include "chart/LineSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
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

TEST(LineSeriesStorage, Latin1LabelsReadAsTheirCharacters)
{
    LineSeries series;
    series.append(0, 1, QLatin1StringView("7,25"));
    series.append(1, 2, QLatin1StringView("\xe9t\xe9"));
    series.appendAtIndex(3, QLatin1StringView("x\xa0y"));
    EXPECT_EQ(series.label(0), QStringLiteral("7,25"));
    EXPECT_EQ(series.label(1), QString::fromUtf8("\u00e9t\u00e9"));
    EXPECT_EQ(series.label(2), QString::fromUtf8("x\u00a0y"));
    EXPECT_EQ(series.x(2), 2.0);
}

TEST(LineSeriesStorage, AnXOffTheIndexKeepsEveryEarlierX)
{
    LineSeries series;
    for (int i = 0; i < 20; ++i)
        series.appendAtIndex(i * 10, QLatin1StringView("p"));
    EXPECT_TRUE(series.xIsIndex());
    series.append(20.5, -1, u"off");
    series.appendAtIndex(4, QLatin1StringView("after"));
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

TEST(LineSeriesStorage, AppendAtIndexRefusesWhatAppendRefuses)
{
    LineSeries series;
    series.appendAtIndex(1, QLatin1StringView("a"));
    EXPECT_THROW(series.appendAtIndex(std::numeric_limits<double>::quiet_NaN(), QLatin1StringView("nan")), ChartError);
    EXPECT_THROW(series.appendAtIndex(-INFINITY, QLatin1StringView("inf")), ChartError);
    series.appendAtIndex(2, QLatin1StringView("b"));
    ASSERT_EQ(series.count(), 2u);
    EXPECT_EQ(series.x(1), 1.0);
    EXPECT_EQ(series.label(1), QStringLiteral("b"));
    EXPECT_EQ(series.yRange(), (AxisRange{1, 2}));
}

TEST(LineSeriesStorage, AReservedSeriesSummarisesItsPointsAsAnyOther)
{
    // Y = 0, 1, ..., 99, 0, 1, ...: every stretch's min and max are known by hand.
    LineSeries reserved;
    reserved.reserve(5000, 5000);
    for (int i = 0; i < 5000; ++i)
        reserved.appendAtIndex(i % 100, QLatin1StringView("y"));
    EXPECT_EQ(reserved.yMinMax(0, 5000), std::make_pair(0.0, 99.0));
    EXPECT_EQ(reserved.yMinMax(150, 180), std::make_pair(50.0, 79.0));
    EXPECT_EQ(reserved.yMinMax(4210, 4290), std::make_pair(10.0, 89.0));
    EXPECT_EQ(reserved.yMinMax(299, 301), std::make_pair(0.0, 99.0));
    EXPECT_EQ(reserved.xRange(), (AxisRange{0, 4999}));
    EXPECT_EQ(reserved.label(4999), QStringLiteral("y"));
}

// A point's Y and label for the bulk tests: labels of every kind, Y with a pattern whose minima
// and maxima are known by hand (Y = i mod 100).
double BulkY(std::size_t i) { return static_cast<double>(i % 100); }
QString BulkLabel(std::size_t i)
{
    switch (i % 5) {
    case 0: return QString::number(i);
    case 1: return QString::fromUtf8("\u00e9%1").arg(i);
    case 2: return QString::fromUtf8("\u0441\u0442\u043e %1").arg(i);
    case 3: return QString();
    default: return QString(static_cast<qsizetype>(i % 23), QChar(static_cast<char16_t>(u'a' + i % 26)));  // 0 to 22 characters.
    }
}

// Appends the points [from, to) one at a time, as the reference a bulk append must match.
void AppendOneByOne(LineSeries& series, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        series.append(static_cast<double>(i), BulkY(i), BulkLabel(i));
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
    for (const auto& [first, last] : {std::pair<std::size_t, std::size_t>{0, actual.count()}, {150, 180}, {4210, 4290}, {299, 301}}) {
        if (last <= actual.count()) {
            EXPECT_EQ(actual.yMinMax(first, last), expected.yMinMax(first, last)) << first << ".." << last;
        }
    }
}

TEST(LineSeriesBulk, PartsWrittenInAnyOrderGiveTheSeriesOneByOneAppendsGive)
{
    struct Case {
        const char* name;
        std::size_t before;  // Points appended one by one first.
        std::vector<std::size_t> partPoints;
        bool xOffTheIndex;  // An earlier X differs from its index.
    };
    const Case cases[] = {
        {"into an empty series, one part", 0, {5000}, false},
        {"after points that end mid-block, three parts", 37, {1024 - 37, 2048, 1931}, false},
        {"parts on block ends, the last one empty", 512, {512, 0}, false},
        {"an X off the index before", 100, {412, 4000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineSeries expected;
        LineSeries actual;
        const std::size_t before = c.before;
        if (c.xOffTheIndex) {
            expected.append(0.5, 0, u"off");
            actual.append(0.5, 0, u"off");
        }
        AppendOneByOne(expected, expected.count(), before);
        AppendOneByOne(actual, actual.count(), before);
        std::vector<LineSeries::BulkPartSize> sizes;
        for (const std::size_t points : c.partPoints)
            sizes.push_back({points, 2 * 23 * points});
        std::vector<LineSeries::BulkPart> parts = actual.startBulk(sizes);
        const std::size_t end = before + std::accumulate(c.partPoints.begin(), c.partPoints.end(), std::size_t(0));
        // The last part first: each writes only its own points, whatever the others have done.
        std::size_t first = end;
        for (std::size_t part = parts.size(); part-- > 0;) {
            first -= c.partPoints[part];
            for (std::size_t i = first; i < first + c.partPoints[part]; ++i) {
                const QString label = BulkLabel(i);
                if (i % 5 == 0 || i % 5 == 4)
                    parts[part].append(BulkY(i), QLatin1StringView(label.toLatin1()));
                else
                    parts[part].append(BulkY(i), QStringView(label));
            }
        }
        actual.finishBulk(parts);
        AppendOneByOne(expected, before, end);
        // Points appended one by one after a bulk append continue it.
        AppendOneByOne(expected, expected.count(), expected.count() + 3);
        AppendOneByOne(actual, actual.count(), actual.count() + 3);
        ExpectSameSeries(actual, expected);
    }
}

TEST(LineSeriesBulk, APartLeftShortOrOffABlockEndLeavesTheSeriesAsItWas)
{
    LineSeries expected;
    AppendOneByOne(expected, 0, 700);
    LineSeries series;
    AppendOneByOne(series, 0, 700);

    const LineSeries::BulkPartSize offTheEnd[] = {{100, 1000}, {10, 100}};
    EXPECT_THROW(series.startBulk(offTheEnd), std::invalid_argument) << "700 + 100 is no block end";

    const LineSeries::BulkPartSize sizes[] = {{324, 20000}, {5000, 200000}};
    std::vector<LineSeries::BulkPart> parts = series.startBulk(sizes);
    for (std::size_t i = 700; i < 1024; ++i)
        parts[0].append(BulkY(i), QStringView(BulkLabel(i)));
    for (std::size_t i = 1024; i < 3000; ++i)
        parts[1].append(BulkY(i), QStringView(BulkLabel(i)));
    EXPECT_THROW(parts[0].append(1, QLatin1StringView("one too many")), ChartError);
    EXPECT_THROW(parts[1].append(1, QStringView(QString(200000, QChar('x')))), ChartError) << "beyond its label bytes";
    EXPECT_THROW(series.finishBulk(parts), ChartError);

    AppendOneByOne(expected, 700, 5000);
    AppendOneByOne(series, 700, 5000);
    ExpectSameSeries(series, expected);
}

}  // namespace
