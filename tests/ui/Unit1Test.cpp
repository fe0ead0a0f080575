/*
 * Tests the main window through its public members. The fixture replaces the open dialog and the
 * error report with lambdas that count calls, keep the path offered and collect texts, and load()
 * answers the dialog with a file and presses the load button. Each load appends its points after
 * those already there and writes a summary of itself alone. A failed or ended load leaves the
 * texts and points as they were. The zoom buttons move a press counter on their own, apart from
 * the chart's ranges.
 */
#include "ui/Unit1.h"

#include "chart/LineChartWidget.h"
#include "logic/Windows1251.h"
#include "tests/support/TemporaryDirectory.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

// A statistics line: the figure follows the first dollar sign and the 20 characters after it.
std::string Line(const std::string& figure)
{
    return "01.12.2026 \xC7\xE0\xF0\xE0\xE1\xEE\xF2\xEE\xEA $ USD, day total....: " + figure;
}

// Each test gets a new window and temporary folder; an empty `answer` makes the dialog come back
// with nothing, which the window treats as a cancel.
class Form : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.setOpenDialog([this](QWidget*, const QString& lastPath) {
            ++dialogShown;
            lastPathSeen = lastPath;
            return answer;
        });
        form.setErrorReport([this](const QString& text) { reports << text; });
    }
    QString write(const std::string& name, const std::string& bytes) const
    {
        return QString::fromStdString(m_temporary.write(name, bytes).string());
    }
    // The answer is set before the click, so the dialog hands back `file` without showing
    // anything.
    void load(const QString& file)
    {
        answer = file;
        form.Button1Click();
    }
    // The three summary labels in order: average, total, days.
    QStringList texts() const { return {form.Label1->text(), form.Label2->text(), form.Label3->text()}; }

    TemporaryDirectory m_temporary;
    TForm1 form;
    std::optional<QString> answer;
    QString lastPathSeen;
    int dialogShown = 0;
    QStringList reports;
};

TEST_F(Form, StartsWithTheDesignTexts)
{
    EXPECT_EQ(texts(), (QStringList{"Средний заработок 0 $", "Всего заработано 0 $", "Всего дней 0"}));
    EXPECT_EQ(form.Label4->text(), "Zoom");
    EXPECT_EQ(form.Label5->text(), "100");
    EXPECT_EQ(form.Button1->text(), "Загрузить");
    EXPECT_EQ(form.CheckBox1->text(), "Показывать прорисовку");
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_EQ(form.windowTitle(), "Quellbrook Global Statistics");
    EXPECT_TRUE(form.Chart1->titleText().startsWith("Quellbrook Global Statistics "));
    EXPECT_EQ(form.Series1->count(), 0u);
    EXPECT_EQ(form.data.count(), 0u);
    EXPECT_EQ(form.SpeedButton1->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(form.Button1->geometry(), QRect(16, 16, 75, 25));
    EXPECT_EQ(form.Label1->pos(), QPoint(112, 8));
}

TEST_F(Form, EveryLoadAppendsItsPointsAndSummarisesOnlyItself)
{
    // Three CRLF lines whose figures are 10, 20.50 and 30, loaded twice in a row.
    const QString file = write("three.txt", Line("10") + "\r\n" + Line("20.50") + "\r\n" + Line("30") + "\r\n");
    load(file);
    load(file);
    // The second load continues x at 3 rather than starting again at 0, so x runs 0 to 5.
    ASSERT_EQ(form.Series1->count(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(form.Series1->x(i), double(i));
    EXPECT_EQ(form.Series1->label(4), "20.50") << "the figure text keeps its full stop where that is the separator";
    EXPECT_EQ(form.Series1->y(4), 20.5);
    // The summary covers the second load only: 60.5 over 3 days is 20.1666…, shown to 15
    // significant digits.
    EXPECT_EQ(texts(), (QStringList{"Средний заработок 20.1666666666667 $", "Всего заработано 60.5 $", "Всего дней 3"}));
    EXPECT_EQ(lastPathSeen, file) << "the dialog offers the path chosen last";
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(Form, AWordIsADayWithoutAPoint)
{
    // The middle figure is not a number, so that line gives no point.
    load(write("word.txt", Line("7") + "\n" + Line("\xF1\xEB\xEE\xE2\xEE") + "\n" + Line("8") + "\n"));
    ASSERT_EQ(form.Series1->count(), 2u);
    // The skipped line takes no x: "8" gets x 1, not 2, while the days count all 3 lines (15 / 3 =
    // 5).
    EXPECT_EQ(form.Series1->x(1), 1.0);
    EXPECT_EQ(form.Series1->label(0), "7");
    EXPECT_EQ(form.Series1->label(1), "8");
    EXPECT_EQ(texts(), (QStringList{"Средний заработок 5 $", "Всего заработано 15 $", "Всего дней 3"}));
    EXPECT_EQ(form.data.count(), 3u);
    // The working lines keep only the figure text that the record rule left, not the whole line.
    EXPECT_EQ(form.data.line(1), "\xF1\xEB\xEE\xE2\xEE");
}

TEST_F(Form, FailuresLeaveEverythingAsItWas)
{
    // With no answer, the dialog is shown once and nothing is loaded.
    answer.reset();
    form.Button1Click();
    EXPECT_EQ(dialogShown, 1);
    EXPECT_EQ(form.Series1->count(), 0u);

    load(write("two.txt", Line("1") + "\n" + Line("2") + "\n"));
    const QStringList before = texts();
    ASSERT_EQ(form.Series1->count(), 2u);

    answer.reset();
    form.Button1Click();
    EXPECT_EQ(texts(), before) << "a cancelled dialog changes nothing";
    EXPECT_EQ(form.data.count(), 2u);

    const std::string missing = (m_temporary.path() / "missing.txt").string();
    load(QString::fromStdString(missing));
    EXPECT_EQ(texts(), before);
    EXPECT_EQ(form.data.count(), 2u) << "the working lines survive a file that cannot be opened";
    EXPECT_EQ(form.Series1->count(), 2u);

    // An empty file does empty the working lines, yet the points and texts stay, and it gives the
    // second report.
    load(write("empty.txt", ""));
    EXPECT_EQ(texts(), before) << "no days leave the texts as they were";
    EXPECT_EQ(form.data.count(), 0u);
    EXPECT_EQ(form.Series1->count(), 2u);

    // Exactly two reports, in this order; the cancelled dialogs add none.
    EXPECT_EQ(reports, (QStringList{QString::fromStdString("Cannot open file \"" + missing + "\". No such file or directory."),
                                    "Invalid floating point operation."}));
    EXPECT_TRUE(form.Button1->isEnabled());
    // No override cursor is left once the loads have ended, whether they succeeded or failed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor ends with the load";
}

// Records how many points the chart held each time it painted.
class PaintProbe : public QObject {
public:
    // Installed only on a LineChartWidget, which the static_cast below relies on.
    explicit PaintProbe(std::function<void(std::size_t)> onPaint) : m_onPaint(std::move(onPaint)) { }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_onPaint(static_cast<LineChartWidget*>(watched)->series().count());
        // Returning false lets the paint go on as usual.
        return false;
    }

private:
    std::function<void(std::size_t)> m_onPaint;
};

TEST_F(Form, ShowingTheDrawingPaintsEveryPointBeforeTheNextLine)
{
    std::string text;
    for (int i = 0; i < 6; ++i)
        text += Line(std::to_string(i * 10)) + "\n";
    const QString file = write("six.txt", text);
    form.show();
    QApplication::processEvents();

    std::set<std::size_t> painted;
    bool buttonOffDuringLoad = true;
    PaintProbe probe([&](std::size_t points) {
        painted.insert(points);
        // The && makes one paint with the button enabled, or the window not loading, turn the
        // result false for good.
        buttonOffDuringLoad = buttonOffDuringLoad && !form.Button1->isEnabled() && form.isLoading();
        // If this nested click started a load, dialogShown would pass 1.
        form.Button1Click();  // A second load must not start from inside a pause.
    });
    // The box is ticked before the load, so the load pauses to paint each point.
    form.CheckBox1->setChecked(true);
    form.Chart1->installEventFilter(&probe);
    load(file);
    form.Chart1->removeEventFilter(&probe);

    // The last point shows once the handler has returned, like every point of an unticked load.
    for (std::size_t points = 1; points < 6; ++points)
        EXPECT_TRUE(painted.count(points)) << "no paint showed " << points << " points";
    EXPECT_TRUE(buttonOffDuringLoad);
    // One dialog for seven clicks shows that each nested click was refused.
    EXPECT_EQ(dialogShown, 1);
    EXPECT_EQ(form.Series1->count(), 6u);

    painted.clear();
    form.CheckBox1->setChecked(false);
    form.Chart1->installEventFilter(&probe);
    load(file);
    form.Chart1->removeEventFilter(&probe);
    // The second load brings the count from 6 to 12; a paint at 7 to 11 points would have happened
    // mid-load, while 6 and 12 are allowed.
    for (const std::size_t points : painted)
        EXPECT_FALSE(points > 6 && points < 12) << "painted mid-load without the box ticked";
}

TEST_F(Form, ClosingTheWindowEndsALoad)
{
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += Line("5") + "\n";
    form.show();
    form.CheckBox1->setChecked(true);
    PaintProbe probe([&](std::size_t points) {
        // Closing at the third painted point must stop the load at once.
        if (points == 3)
            form.close();
    });
    form.Chart1->installEventFilter(&probe);
    load(write("fifty.txt", text));
    form.Chart1->removeEventFilter(&probe);
    EXPECT_LT(form.Series1->count(), 50u);
    // This is the first load, so the label still shows its design text.
    EXPECT_EQ(form.Label3->text(), "Всего дней 0") << "an ended load writes no summary";
    EXPECT_TRUE(form.Button1->isEnabled());
}

TEST_F(Form, ZoomButtonsCountPressesAndZoomEveryAxis)
{
    load(write("range.txt", Line("0") + "\n" + Line("100") + "\n" + Line("50") + "\n"));
    const auto left = [&] { return form.Chart1->axisRange(Axis::Left); };
    // Without zoom the left axis fits the figures exactly, 0 to 100.
    EXPECT_EQ(left(), (AxisRange{0, 100}));

    // The zoom's arithmetic is the chart's; here "+" hands it 105 and "-" hands it 95.
    form.SpeedButton1->click();
    EXPECT_EQ(left(), (AxisRange{5, 95}));
    for (const Axis axis : AllAxes)
        EXPECT_FALSE(form.Chart1->isAutomatic(axis));
    // The second "+" moves the counter to 110, whatever the axes show.
    form.SpeedButton1->click();
    EXPECT_EQ(form.Label5->text(), "110");
    // Back to automatic 0..100, so "-" starts from the same range as "+" did.
    form.Chart1->restoreAutoScale();
    form.SpeedButton2->click();
    EXPECT_EQ(left(), (AxisRange{-5, 105}));
    EXPECT_EQ(form.Label5->text(), "105");

    // The counter counts presses, whatever the axes show: "+" and "-" cancel out on it.
    form.SpeedButton2->click();
    EXPECT_EQ(form.Label5->text(), "100");
    // Twenty presses of -5 bring 100 down to 0; the counter has no floor and goes on to -5.
    for (int i = 0; i < 20; ++i)
        form.SpeedButton2Click();
    EXPECT_EQ(form.Label5->text(), "0");
    form.SpeedButton2Click();
    EXPECT_EQ(form.Label5->text(), "-5");
    EXPECT_FALSE(form.Chart1->isAutomatic(Axis::Left));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(Form, ZoomBeforeAnyPointFixesEveryAxisAtItsFloor)
{
    // With no points, zoom fixes every axis at 0 to 1e-10.
    form.SpeedButton1Click();
    for (const Axis axis : AllAxes) {
        EXPECT_EQ(form.Chart1->axisRange(axis), (AxisRange{0, 1e-10}));
        EXPECT_FALSE(form.Chart1->isAutomatic(axis));
    }
    load(write("later.txt", Line("40") + "\n" + Line("60") + "\n"));
    EXPECT_EQ(form.Chart1->axisRange(Axis::Left), (AxisRange{0, 1e-10})) << "later points do not rescale a zoomed chart";
}

TEST_F(Form, OpensMaximisedOnTheFirstActivationOnly)
{
    form.show();
    QEvent activate(QEvent::WindowActivate);
    // The first activation maximises the window; after showNormal, a second one leaves it normal.
    QApplication::sendEvent(&form, &activate);
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    form.showNormal();
    QApplication::sendEvent(&form, &activate);
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
}

TEST_F(Form, FollowsTheRegionalDecimalSeparator)
{
    // The window reads the separator again only on a LocaleChange event, so the event is sent
    // after the default changes.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(&form, &change);
    EXPECT_EQ(form.decimalSeparator(), ',');
    // Both "1.5" and "1,25" count: 2.75 in all, 1.375 per day, and the label shows the figure with
    // ','.
    load(write("cents.txt", Line("1.5") + "\n" + Line("1,25") + "\n"));
    EXPECT_EQ(texts(), (QStringList{"Средний заработок 1,375 $", "Всего заработано 2,75 $", "Всего дней 2"}));
    EXPECT_EQ(form.Series1->label(0), "1,5");

    // The C locale that main sets is put back, and the window is told, so later tests see '.'.
    QLocale::setDefault(QLocale::c());
    QApplication::sendEvent(&form, &change);
    EXPECT_EQ(form.decimalSeparator(), '.');
}

TEST(ErrorReportText, AddsAFullStopAfterACharacterAboveIt)
{
    // A full stop is added after letters, Cyrillic ones included, and after a slash; text ending
    // in '.', '-' or '"' and empty text stay as they are.
    const std::pair<QString, QString> cases[] = {
        {"Invalid floating point operation", "Invalid floating point operation."},
        {"ends in a full stop.", "ends in a full stop."},
        {"ends in a dash -", "ends in a dash -"},
        {"ends in a quote \"", "ends in a quote \""},
        {"ends in a slash /", "ends in a slash /."},
        {"ends in Cyrillic ы", "ends in Cyrillic ы."},
        {"", ""},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(ErrorReportText(text), shown) << text.toStdString();
}

TEST_F(Form, LoadsTheExampleFileAndDrawsIt)
{
    form.resize(900, 600);
    form.show();
    // The example has 24 days totalling 3054.5, so 3054.5 / 24 = 127.270833….
    load(QStringLiteral(EXAMPLES_DIR "/earnings.txt"));
    ASSERT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    EXPECT_EQ(form.Series1->count(), 24u);
    EXPECT_EQ(texts(), (QStringList{"Средний заработок 127.270833333333 $", "Всего заработано 3054.5 $", "Всего дней 24"}));

    const QImage image = form.Chart1->grab().toImage();
    const QRect plot = form.Chart1->plotArea();
    int redInside = 0;
    int redElsewhere = 0;  // The legend's short red lines stand right of the plot area; nothing else is red.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as red when red is at least 200 and green and blue are at most 80.
            if (c.red() < 200 || c.green() > 80 || c.blue() > 80)
                continue;
            if (plot.contains(x, y))
                ++redInside;
            else if (x < plot.right())
                ++redElsewhere;
        }
    }
    EXPECT_EQ(redElsewhere, 0);
    // Over 50 red pixels inside the plot show that the series line was drawn.
    EXPECT_GT(redInside, 50);
}

}  // namespace
