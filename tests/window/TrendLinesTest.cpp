// The window's chart with «Нарастающий итог» and «Скользящее среднее»: each load's running total
// ends on that load's total text, under either decimal separator, and the readout adds the average.
#include "window/Unit1.h"

#include "batch/Batch.h"
#include "batch/RegionalSettings.h"
#include "batch/StatisticsChart.h"
#include "chart/ChartWording.h"
#include "chart/LineChartWidget.h"
#include "tests/window/ShownByWindow.h"
#include "tests/support/TemporaryDirectory.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

// A made-up statistics file: a line a day from a first day on, mostly cents, some whole figures,
// now and then a word where the figure goes, a blank line, or a day given twice.
std::string GeneratedFile(unsigned seed, int lines)
{
    std::mt19937 random(seed);
    std::string text;
    int day = 1;
    int month = 1;
    int year = 2025;
    for (int i = 0; i < lines; ++i) {
        const unsigned kind = random() % 100;
        if (kind == 0) {
            text += "\r\n";
            continue;
        }
        char date[48];
        std::snprintf(date, sizeof date, "%02d.%02d.%04d", day, month, year);
        if (kind > 3 && ++day > 28) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        text += date;
        text += " \xC4\xEE\xF5\xEE\xE4 $ USD, day total....: ";
        if (kind == 1) {
            text += "\xE2\xFB\xF5\xEE\xE4\xED\xEE\xE9";
        } else {
            char figure[32];
            const unsigned cents = 1000 + random() % 400000;
            if (kind < 20)
                std::snprintf(figure, sizeof figure, "%u", cents / 100);
            else
                std::snprintf(figure, sizeof figure, "%u.%02u", cents / 100, cents % 100);
            text += figure;
        }
        text += "\r\n";
    }
    return text;
}

class TrendsInTheWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.setOpenDialog([this](QWidget*, const QString&) { return std::optional<QString>(file); });
        form.setErrorReport([this](const QString& text) { reports << text; });
    }
    void TearDown() override { useLocale(QLocale::c()); }
    void useLocale(const QLocale& locale)
    {
        QLocale::setDefault(locale);
        QEvent change(QEvent::LocaleChange);
        QApplication::sendEvent(&form, &change);
    }
    void load(const std::string& name, const std::string& bytes)
    {
        file = QString::fromStdString(m_temporary.write(name, bytes).string());
        form.Button1Click();
    }
    QString totalText(std::size_t point) const
    {
        return QStringLiteral("Всего заработано ") + generalNumber(form.Chart1->shownSeries().y(point), form.Chart1->numberSeparators())
               + QStringLiteral(" $");
    }

    TemporaryDirectory m_temporary;
    TForm1 form;
    QString file;
    QStringList reports;
};

TEST_F(TrendsInTheWindow, EachLoadsRunningTotalEndsOnItsTotalText)
{
    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        useLocale(separator == ',' ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
        ASSERT_EQ(form.decimalSeparator(), separator);
        form.Chart1->clearPoints();
        form.Chart1->setRunningTotalShown(true);
        QStringList totals;
        std::vector<std::size_t> lastPoints;
        for (const unsigned seed : {1u, 2u, 3u}) {
            load("generated" + std::to_string(seed) + ".txt", GeneratedFile(seed, 1500 + 700 * static_cast<int>(seed)));
            ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
            totals << form.Label2->text();
            lastPoints.push_back(form.Series1->count() - 1);
            EXPECT_EQ(totalText(lastPoints.back()), totals.back());
        }
        // Each load starts afresh: the earlier loads' last points still end on their own totals.
        for (std::size_t load = 0; load < lastPoints.size(); ++load)
            EXPECT_EQ(totalText(lastPoints[load]), totals[static_cast<qsizetype>(load)]) << "load " << load;
        // The points' own figures are what the chart keeps; the totals are drawn over them.
        EXPECT_NE(form.Chart1->shownSeries().y(lastPoints[0]), form.Series1->y(lastPoints[0]));
        form.Chart1->setRunningTotalShown(false);
        EXPECT_EQ(&form.Chart1->shownSeries(), &form.Chart1->series());
    }
}

// The picture the command draws with --average or --running-total is the window's chart with the
// same choice.
TEST_F(TrendsInTheWindow, ThePictureIsTheWindowsChart)
{
    const QSize size(640, 400);
    ShowChartAtSize(form, size);
    ASSERT_EQ(form.Chart1->size(), size);
    file = QStringLiteral(EXAMPLES_DIR "/earnings.txt");
    form.Button1Click();
    ASSERT_TRUE(reports.isEmpty());
    for (const TrendChoice choice : {TrendChoice{30, false, {}}, TrendChoice{0, true, {}}, TrendChoice{7, false, {}}}) {
        SCOPED_TRACE(choice.averageDays);
        form.Chart1->setAverageDays(choice.averageDays);
        form.Chart1->setRunningTotalShown(choice.runningTotal);
        const QImage inTheWindow = form.Chart1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        LineSeries series;
        LoadStatisticsPoints(series, EXAMPLES_DIR "/earnings.txt", ReadRegionalSeparators().decimal, LineDays::Read);
        const ChartPicture picture = WithTrendLines(StatisticsPicture(series, ReadRegionalSeparators()), choice);
        const QImage drawn = renderChart(picture, size, 1, QImage::Format_RGB32);
        EXPECT_TRUE(drawn == inTheWindow);
    }
}

// The picture the command draws with --goal is the window's chart with that goal: its line over the
// figures, and beside the running totals the goal times the days so far.
TEST_F(TrendsInTheWindow, ThePictureWithAGoalIsTheWindowsChart)
{
    const QSize size(640, 400);
    ShowChartAtSize(form, size);
    file = QStringLiteral(EXAMPLES_DIR "/earnings.txt");
    // The goal is the chart's for the run: a load keeps it.
    form.Chart1->setGoal(120.5);
    form.Button1Click();
    ASSERT_TRUE(reports.isEmpty());
    ASSERT_EQ(form.Chart1->goal(), 120.5);
    for (const bool runningTotal : {false, true}) {
        SCOPED_TRACE(runningTotal);
        form.Chart1->setRunningTotalShown(runningTotal);
        const QImage inTheWindow = form.Chart1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        LineSeries series;
        LoadStatisticsPoints(series, EXAMPLES_DIR "/earnings.txt", ReadRegionalSeparators().decimal, LineDays::Read);
        const ChartPicture picture =
            WithGoal(WithTrendLines(StatisticsPicture(series, ReadRegionalSeparators()), {0, runningTotal, 120.5}), 120.5);
        const QImage drawn = renderChart(picture, size, 1, QImage::Format_RGB32);
        EXPECT_TRUE(drawn == inTheWindow);
        // The goal is drawn: the picture without it differs.
        EXPECT_FALSE(renderChart(WithTrendLines(StatisticsPicture(series, ReadRegionalSeparators()), {0, runningTotal, {}}),
                                 size, 1, QImage::Format_RGB32)
                     == inTheWindow);
    }
    // The months' bars with their marks.
    form.Chart1->setRunningTotalShown(false);
    form.Chart1->setView(PeriodKind::Month);
    const QImage inTheWindow = form.Chart1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    LineSeries series;
    LoadStatisticsPoints(series, EXAMPLES_DIR "/earnings.txt", ReadRegionalSeparators().decimal, LineDays::Read);
    const ChartPicture picture = WithGoal(InPeriodView(StatisticsPicture(series, ReadRegionalSeparators()), PeriodKind::Month), 120.5);
    EXPECT_TRUE(renderChart(picture, size, 1, QImage::Format_RGB32) == inTheWindow);
}

}  // namespace
