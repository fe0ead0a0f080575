/*
 * Drives the main window through its own handlers (the load button, loadFile, the zoom buttons,
 * key presses, drops and menu actions), with the open dialog and the error report replaced by
 * lambdas so no dialog or message box ever appears. A load asks the dialog for a path, reads the
 * file, appends its points to Series1 and writes the three labels from that load alone, and
 * failures go to the error report. PaintProbe watches the chart's paints so tests can see a paced
 * load draw part by part, and can act in the middle of it. Tests that set the default locale put
 * the C locale back, since later tests expect a full stop as the separator.
 */
#include "window/Unit1.h"
#include "tests/window/ShownByWindow.h"

#include "batch/Batch.h"
#include "batch/ChartTexts.h"
#include "chart/RangeStatistics.h"
#include "batch/RegionalSettings.h"

#include "chart/LineChartWidget.h"
#include "logic/Windows1251.h"
#include "tests/support/PictureOfFile.h"
#include "tests/support/TemporaryDirectory.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QScopeGuard>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

// A statistics line: the figure follows the first dollar sign and the 20 characters after it.
std::string Line(const std::string& figure)
{
    // Every line carries the same date, so the window's day count is a count of lines, and only
    // the figure text changes from line to line.
    return "01.12.2026 \xC7\xE0\xF0\xE0\xE1\xEE\xF2\xEE\xEA $ USD, day total....: " + figure;
}

// `answer` is what the dialog returns; resetting it stands for a cancelled dialog. `dialogShown`
// and `lastPathSeen` record every time the dialog was asked, and the path it was offered.
class Form : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window hands the dialog the path it remembers, which lets tests check what a load, a
        // drop or a startup file leaves behind.
        form.setOpenDialog([this](QWidget*, const QString& lastPath) {
            ++dialogShown;
            lastPathSeen = lastPath;
            return answer;
        });
        // Error texts are collected here, so tests can assert their exact wording and order.
        form.setErrorReport([this](const QString& text) { reports << text; });
    }
    // Writes the bytes unchanged, so test lines keep their CRLF or LF endings and their
    // single-byte text.
    QString write(const std::string& name, const std::string& bytes) const
    {
        return QString::fromStdString(m_temporary.write(name, bytes).string());
    }
    // Setting `answer` before pressing the button makes the dialog return `file`, so the load runs
    // as if the user had chosen it.
    void load(const QString& file)
    {
        answer = file;
        form.Button1Click();
    }
    // In label order: average, total, days.
    QStringList texts() const { return {form.Label1->text(), form.Label2->text(), form.Label3->text()}; }

    // Declared before `form`, so it is destroyed after the window and the files outlive any load.
    TemporaryDirectory m_temporary;
    TForm1 form;
    std::optional<QString> answer;
    QString lastPathSeen;
    int dialogShown = 0;
    QStringList reports;
};

TEST_F(Form, StartsWithTheDesignTexts)
{
    // The zero texts come before any load; the geometry checks below pin the layout as designed.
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
    // Three figures: 10, 20.50 and 30.
    const QString file = write("three.txt", Line("10") + "\r\n" + Line("20.50") + "\r\n" + Line("30") + "\r\n");
    load(file);
    load(file);
    // The second load appends rather than replaces: 3 + 3 points.
    ASSERT_EQ(form.Series1->count(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(form.Series1->x(i), double(i));
    EXPECT_EQ(form.Series1->label(4), "20.50") << "the figure text keeps its full stop where that is the separator";
    EXPECT_EQ(form.Series1->y(4), 20.5);
    // Only the second load is summarised: 10 + 20.5 + 30 = 60.5, and 60.5 / 3 = 20.1666666666667,
    // shown to 15 significant digits.
    EXPECT_EQ(texts(), (QStringList{"Средний заработок 20.1666666666667 $", "Всего заработано 60.5 $", "Всего дней 3"}));
    // The second load's dialog was offered the path the first load chose.
    EXPECT_EQ(lastPathSeen, file) << "the dialog offers the path chosen last";
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(Form, AWordIsADayWithoutAPoint)
{
    // The middle line has a word where the figure goes.
    load(write("word.txt", Line("7") + "\n" + Line("\xF1\xEB\xEE\xE2\xEE") + "\n" + Line("8") + "\n"));
    ASSERT_EQ(form.Series1->count(), 2u);
    // The word adds no point, so 8 takes the next X, which is 1.
    EXPECT_EQ(form.Series1->x(1), 1.0);
    EXPECT_EQ(form.Series1->label(0), "7");
    EXPECT_EQ(form.Series1->label(1), "8");
    // The word's day still counts: 7 + 8 = 15 over 3 days gives an average of 5.
    EXPECT_EQ(texts(), (QStringList{"Средний заработок 5 $", "Всего заработано 15 $", "Всего дней 3"}));
    // `data` keeps the figure text of every line, the word's included.
    EXPECT_EQ(form.data.count(), 3u);
    EXPECT_EQ(form.data.line(1), "\xF1\xEB\xEE\xE2\xEE");
}

// The statistics of every point of one load are that load's three texts, the days without a figure
// counted, however the load handed its points over; a second load's points give its own.
TEST_F(Form, EveryPointOfALoadGivesItsThreeTexts)
{
    // Three of the five lines have no figure, so days and points differ.
    const QString first = write("first.txt", Line("n/a") + "\n" + Line("7") + "\n" + Line("word") + "\n" + Line("8") + "\n" + Line("-") + "\n");
    const QString second = write("second.txt", Line("1.5") + "\n" + Line("x") + "\n" + Line("2") + "\n");
    for (const bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "paced" : "in one go");
        // Each mode starts from an empty chart, so `from` counts only that mode's loads.
        form.Chart1->clearPoints();
        form.CheckBox1->setChecked(paced);
        // `from` marks where the current load's points begin in Series1.
        std::size_t from = form.Series1->count();
        for (const QString& file : {first, second}) {
            load(file);
            // The chart's own statistics over this load's points only, worded with a full stop and
            // a space as separators; entry 1 starts with the days text, and entries 2 and 3 hold
            // the total and then the average.
            const QStringList box = EarningsChartWording().statistics(*form.Series1, statisticsOf(*form.Series1, from, form.Series1->count()),
                                                                      {u'.', u' '}, QLocale::c());
            EXPECT_TRUE(box.value(1).startsWith(texts().value(2))) << box.join(" | ").toStdString();
            EXPECT_EQ(box.mid(2, 2), (QStringList{texts().value(1), texts().value(0)}));
            from = form.Series1->count();
        }
    }
    // Leaves the box unticked, as the window starts.
    form.CheckBox1->setChecked(false);
}

TEST_F(Form, FailuresLeaveEverythingAsItWas)
{
    // An empty answer is a cancelled dialog.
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

    // A path in the temporary folder that was never written.
    const std::string missing = (m_temporary.path() / "missing.txt").string();
    load(QString::fromStdString(missing));
    EXPECT_EQ(texts(), before);
    EXPECT_EQ(form.data.count(), 2u) << "the working lines survive a file that cannot be opened";
    EXPECT_EQ(form.Series1->count(), 2u);

    // An empty file clears the working lines but keeps the earlier points and texts.
    load(write("empty.txt", ""));
    EXPECT_EQ(texts(), before) << "no days leave the texts as they were";
    EXPECT_EQ(form.data.count(), 0u);
    EXPECT_EQ(form.Series1->count(), 2u);

    // One report for the missing file and one for the empty one, in that order; the cancels report
    // nothing.
    EXPECT_EQ(reports, (QStringList{QString::fromStdString("Cannot open file \"" + missing + "\". No such file or directory."),
                                    "Invalid floating point operation."}));
    EXPECT_TRUE(form.Button1->isEnabled());
    // Whatever way a load fails, the button comes back and no wait cursor is left set.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor ends with the load";
}

// Records how many points the chart held each time it painted.
class PaintProbe : public QObject {
public:
    // The callback gets the point count of each paint.
    explicit PaintProbe(std::function<void(std::size_t)> onPaint) : m_onPaint(std::move(onPaint)) { }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cast is sound only while the filter sits on a LineChartWidget, as every test here
        // installs it.
        if (event->type() == QEvent::Paint)
            m_onPaint(static_cast<LineChartWidget*>(watched)->series().count());
        // Returning false lets the paint go ahead, so the probe only watches.
        return false;
    }

private:
    std::function<void(std::size_t)> m_onPaint;
};

TEST_F(Form, ShowingTheDrawingPaintsEveryPointBeforeTheNextLine)
{
    // Five hundred lines of about a millisecond each: the paints, at most one a refresh of the
    // screen and at least four a second, show the line growing.
    std::string text;
    // Figures 0, 10 … 4990, one per line.
    for (int i = 0; i < 500; ++i)
        text += Line(std::to_string(i * 10)) + "\n";
    const QString file = write("five-hundred.txt", text);
    form.show();
    QApplication::processEvents();

    // A set keeps each distinct count once, so several paints at one count count once.
    std::set<std::size_t> painted;
    PaintProbe probe([&](std::size_t points) { painted.insert(points); });
    // Ticked before the probe goes in, so toggling the box does not add paints.
    form.CheckBox1->setChecked(true);
    form.Chart1->installEventFilter(&probe);
    // Button1Click returns only after the paced load has finished, so every paint it caused has
    // been seen.
    load(file);
    form.Chart1->removeEventFilter(&probe);

    // The last point shows once the handler has returned, like every point of an unticked load.
    const auto midLoad = std::count_if(painted.begin(), painted.end(), [](std::size_t points) { return points < 500; });
    EXPECT_GE(midLoad, 2) << "the paints during the load showed the line growing";
    EXPECT_EQ(form.Series1->count(), 500u);

    // The second, unticked load takes the chart from 500 to 1000 points; a paint at a count
    // between them would mean a draw mid-load.
    painted.clear();
    form.CheckBox1->setChecked(false);
    form.Chart1->installEventFilter(&probe);
    load(file);
    form.Chart1->removeEventFilter(&probe);
    for (const std::size_t points : painted)
        EXPECT_FALSE(points > 500 && points < 1000) << "painted mid-load without the box ticked";
}

TEST_F(Form, ClosingTheWindowEndsALoad)
{
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += Line("5") + "\n";
    form.show();
    form.CheckBox1->setChecked(true);
    // Closed once a paint has shown a few points; paints come at most once a refresh.
    bool closed = false;
    // The flag keeps the close to one call, however many paints follow.
    PaintProbe probe([&](std::size_t points) {
        if (points >= 3 && !closed) {
            closed = true;
            form.close();
        }
    });
    form.Chart1->installEventFilter(&probe);
    load(write("five-hundred.txt", text));
    form.Chart1->removeEventFilter(&probe);
    // Fewer than all 500 points shows the close stopped the load partway.
    EXPECT_LT(form.Series1->count(), 500u);
    // The label still holds its starting text.
    EXPECT_EQ(form.Label3->text(), "Всего дней 0") << "an ended load writes no summary";
    EXPECT_TRUE(form.Button1->isEnabled());
}

TEST_F(Form, ZoomButtonsCountPressesAndZoomEveryAxis)
{
    // The left axis fits 0 to 100 exactly.
    load(write("range.txt", Line("0") + "\n" + Line("100") + "\n" + Line("50") + "\n"));
    const auto left = [&] { return form.Chart1->axisRange(Axis::Left); };
    EXPECT_EQ(left(), (AxisRange{0, 100}));

    // The zoom's arithmetic is the chart's; here "+" hands it 105 and "-" hands it 95.
    form.SpeedButton1->click();
    // A zoom of 105 on 0–100 takes 5 off each end.
    EXPECT_EQ(left(), (AxisRange{5, 95}));
    // Any zoom leaves every axis fixed.
    for (const Axis axis : AllAxes)
        EXPECT_FALSE(form.Chart1->isAutomatic(axis));
    form.SpeedButton1->click();
    // The counter is 100 + 5 + 5.
    EXPECT_EQ(form.Label5->text(), "110");
    // The axes go back to automatic, but the counter stays at 110, and the "-" below takes it to
    // 105.
    form.Chart1->restoreAutoScale();
    form.SpeedButton2->click();
    // A zoom of 95 adds 5 at each end of 0–100.
    EXPECT_EQ(left(), (AxisRange{-5, 105}));
    EXPECT_EQ(form.Label5->text(), "105");

    // The counter counts presses, whatever the axes show: "+" and "-" cancel out on it.
    form.SpeedButton2->click();
    EXPECT_EQ(form.Label5->text(), "100");
    // Twenty presses of "-" from 100 take the counter down by 5 each time, to 0.
    for (int i = 0; i < 20; ++i)
        form.SpeedButton2Click();
    EXPECT_EQ(form.Label5->text(), "0");
    form.SpeedButton2Click();
    // The counter goes below zero as well.
    EXPECT_EQ(form.Label5->text(), "-5");
    EXPECT_FALSE(form.Chart1->isAutomatic(Axis::Left));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(Form, ALoadKeepsAZoomPressedBeforeAnyPoint)
{
    // The floor range a zoom of the empty chart fixes is the chart's; here the load must leave it be.
    form.SpeedButton1Click();
    load(write("later.txt", Line("40") + "\n" + Line("60") + "\n"));
    ASSERT_EQ(form.Series1->count(), 2u);
    EXPECT_FALSE(form.Chart1->isAutomatic(Axis::Left));
    // The range fixed by the early zoom stays even though 40 and 60 lie outside it.
    EXPECT_EQ(form.Chart1->axisRange(Axis::Left), (AxisRange{0, 1e-10})) << "later points do not rescale a zoomed chart";
}

TEST_F(Form, OpensMaximisedOnTheFirstActivationOnly)
{
    form.show();
    // The same activation event is sent twice; only the first maximises.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    // Once restored, a later activation leaves the window as it is.
    form.showNormal();
    QApplication::sendEvent(&form, &activate);
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
}

TEST_F(Form, FollowsTheRegionalDecimalSeparator)
{
    // The window reads the separator only when a LocaleChange event reaches it, so the event is
    // sent by hand.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(&form, &change);
    EXPECT_EQ(form.decimalSeparator(), ',');
    // Both "1.5" and "1,25" are read: 1.5 + 1.25 = 2.75, and 2.75 / 2 = 1.375.
    load(write("cents.txt", Line("1.5") + "\n" + Line("1,25") + "\n"));
    EXPECT_EQ(texts(), (QStringList{"Средний заработок 1,375 $", "Всего заработано 2,75 $", "Всего дней 2"}));
    // The label shows the figure with the regional comma in place of the file's full stop.
    EXPECT_EQ(form.Series1->label(0), "1,5");

    // Puts back the C locale, so the window and later tests use the full stop again.
    QLocale::setDefault(QLocale::c());
    QApplication::sendEvent(&form, &change);
    EXPECT_EQ(form.decimalSeparator(), '.');
}

// Drags `mime` onto the chart, as a user would, and drops it if the window accepts it. Returns
// whether the drag was accepted; the drop's load runs once events are handled.
bool DragAndDrop(TForm1& form, const QMimeData& mime)
{
    // The drag is aimed at the chart's centre, and both events go straight to the chart.
    const QPoint at = form.Chart1->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Chart1, &enter);
    // A refused drag sends no drop, as a real drag would not.
    if (!enter.isAccepted())
        return false;
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << "a drop never moves the file away";
    // Offers the same three actions as the enter event.
    QDropEvent drop(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Chart1, &drop);
    // The drop only accepts; the load itself is queued and runs once events are handled.
    return drop.isAccepted();
}

TEST_F(Form, DroppingOneLocalFileLoadsItAsIfChosenInTheDialog)
{
    const QString file = write("two.txt", Line("1") + "\n" + Line("2") + "\n");
    const QString other = write("other.txt", Line("3") + "\n");
    struct DropCase {
        const char* name;
        QList<QUrl> urls;
        bool loads;
    };
    const DropCase cases[] = {
        {"one local file", {QUrl::fromLocalFile(file)}, true},
        {"two files", {QUrl::fromLocalFile(file), QUrl::fromLocalFile(other)}, false},
        {"a remote file", {QUrl(QStringLiteral("https://example.org/two.txt"))}, false},
        {"no file, only text", {}, false},
    };
    // Each case uses a fresh window, so points from an earlier drop cannot carry over.
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        TForm1 fresh;
        fresh.setErrorReport([&](const QString& text) { reports << text; });
        QMimeData mime;
        // With no URLs the drag carries only text, here the file's path.
        if (c.urls.isEmpty())
            mime.setText(file);
        else
            mime.setUrls(c.urls);
        EXPECT_EQ(DragAndDrop(fresh, mime), c.loads);
        // Lets the queued load run before the counts are checked.
        QApplication::processEvents();
        EXPECT_EQ(fresh.Series1->count(), c.loads ? 2u : 0u);
        EXPECT_EQ(fresh.Label3->text(), c.loads ? "Всего дней 2" : "Всего дней 0");
    }
    EXPECT_TRUE(reports.isEmpty());

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    ASSERT_TRUE(DragAndDrop(form, mime));
    QApplication::processEvents();
    // A cancelled dialog, used only to see which path the window offers.
    answer.reset();
    form.Button1Click();
    EXPECT_EQ(lastPathSeen, file) << "the dialog offers the dropped file";

    // A local path that does not exist: the drag is accepted anyway and the load reports the
    // failure.
    mime.setUrls({QUrl::fromLocalFile(m_temporary.path().c_str() + QStringLiteral("/missing.txt"))});
    ASSERT_TRUE(DragAndDrop(form, mime)) << "whether the file can be read is the load's question";
    QApplication::processEvents();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith("Cannot open file")) << reports[0].toStdString();
}


// A plain load of the file as it stands, in a window of its own.
Shown PlainLoad(const QString& file)
{
    // Its own window, with reports dropped and no dialog, because loadFile takes the path
    // directly.
    TForm1 plain;
    plain.setErrorReport([](const QString&) { });
    plain.loadFile(file);
    return ShownBy(plain);
}

// A way to start a load, pressed while a paced load of `paced` draws; `other` is a file loaded
// before it, in the recent files.
struct PressDuringALoad {
    const char* name;
    // `other` is loaded before the paced file, so it is in the recent files when the press comes.
    std::function<void(TForm1& form, const QString& other, const QString& paced)> press;
    // Whether the window should be following the file after the paced load ends.
    bool followsAfterwards;
};

std::vector<PressDuringALoad> EveryWayToStartALoad()
{
    return {
        {"the load button", [](TForm1& form, const QString&, const QString&) { form.Button1Click(); }, false},
        {"Ctrl+O", [](TForm1& form, const QString&, const QString&) { QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier); }, false},
        {"F5",
         [](TForm1& form, const QString&, const QString&) {
             // Tries both the key and the action behind it.
             QTest::keyClick(&form, Qt::Key_F5);
             form.reloadAction()->trigger();
         },
         false},
        {"a recent file",
         [](TForm1& form, const QString&, const QString&) {
             // Triggers every entry the recent-files menu holds.
             for (QAction* entry : form.recentFilesMenu()->actions())
                 entry->trigger();
         },
         false},
        {"a drop",
         [](TForm1& form, const QString& other, const QString&) {
             QMimeData mime;
             mime.setUrls({QUrl::fromLocalFile(other)});
             // The drag must be refused while the load runs, just as the greyed button refuses a
             // press.
             EXPECT_FALSE(DragAndDrop(form, mime)) << "a drop is refused as the load button is";
         },
         false},
        {"ticking «Следить за файлом»", [](TForm1& form, const QString&, const QString&) { form.followAction()->trigger(); }, true},
        {"a followed file's truncation",
         [](TForm1& form, const QString&, const QString& paced) {
             // Ticks following, then rewrites the paced file to two lines while it is still being
             // drawn.
             form.followAction()->trigger();
             std::ofstream(paced.toStdString(), std::ios::binary | std::ios::trunc) << Line("7") << "\n" << Line("8") << "\n";
         },
         true},
        {"a followed file's rename",
         [](TForm1& form, const QString&, const QString& paced) {
             // Ticks following, then swaps a new one-line file into the paced file's path by
             // renaming over it.
             form.followAction()->trigger();
             const std::string saved = paced.toStdString() + ".saved";
             std::ofstream(saved, std::ios::binary) << Line("70") << "\n";
             std::filesystem::rename(saved, paced.toStdString());
         },
         true},
    };
}

// What the window was like when the press came: whether a load ran, and whether every command
// that starts one was greyed.
struct WhenPressed {
    // Set once the press has been scheduled; if false, the load ended before it could come.
    bool pressed = false;
    // True only if the window was loading both before and after the press.
    bool loading = false;
    // True only if the load button, the reload action and every recent entry were all disabled.
    bool greyed = false;
};

// Loads with the drawing shown (the load dialog answers the file), and presses `press` from a
// timer that runs inside a pause of the load, once a paint has shown some of its points.
WhenPressed PressDuringAPacedLoad(TForm1& form, std::size_t firstPoint, const std::function<void()>& press)
{
    // The press comes after a paint has shown at least 20 of the paced load's own points past
    // `firstPoint`.
    WhenPressed when;
    PaintProbe probe([&](std::size_t points) {
        if (when.pressed || points < firstPoint + 20)
            return;
        when.pressed = true;
        // A zero-time timer runs the press from the event loop that the load's pause runs, which
        // is how a user's press would arrive.
        QTimer::singleShot(0, &form, [&] {
            when.loading = form.isLoading();
            when.greyed = !form.Button1->isEnabled() && !form.reloadAction()->isEnabled();
            for (QAction* entry : form.recentFilesMenu()->actions())
                when.greyed = when.greyed && !entry->isEnabled();
            press();
            // A press that ended or restarted the load would turn this false.
            when.loading = when.loading && form.isLoading();
        });
    });
    form.CheckBox1->setChecked(true);
    form.Chart1->installEventFilter(&probe);
    // Returns only once the paced load is over; the dialog answers the paced file.
    form.Button1Click();
    form.Chart1->removeEventFilter(&probe);
    // Handles whatever the press queued, such as a refused load or the start of following.
    QApplication::processEvents();
    return when;
}

// Every way a load can start, pressed while a paced load draws: none starts a second load inside
// the first one's pauses, the commands are greyed meanwhile, and the load ends with exactly its
// file's points and texts. Ticking «Следить за файлом» takes effect once the load has ended, and
// then follows the file as it stands, whatever happened to it meanwhile.
TEST_F(Form, EveryWayToStartALoadWaitsForAPacedLoad)
{
    std::string text;
    // Three hundred lines, with figures running 0 to 49 six times over.
    for (int i = 0; i < 300; ++i)
        text += Line(std::to_string(i % 50)) + "\n";
    for (const PressDuringALoad& c : EveryWayToStartALoad()) {
        SCOPED_TRACE(c.name);
        TForm1 paced;
        QStringList seen;
        paced.setErrorReport([&](const QString& report) { seen << report; });
        int dialogs = 0;
        // Both files are rewritten for each case, undoing the truncation and rename of earlier
        // cases.
        const QString other = write("other.txt", Line("1") + "\n" + Line("2") + "\n");
        const QString file = write("paced.txt", text);
        // Only the paced load's own press should reach the dialog.
        paced.setOpenDialog([&](QWidget*, const QString&) {
            ++dialogs;
            return std::optional<QString>(file);
        });
        paced.show();
        paced.activateWindow();
        // Key clicks only arrive at an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&paced));
        // Puts `other` in the recent files and gives the paced load a nonzero first point.
        paced.loadFile(other);
        const std::size_t firstPoint = paced.Series1->count();

        const WhenPressed when = PressDuringAPacedLoad(paced, firstPoint, [&] { c.press(paced, other, file); });
        ASSERT_TRUE(when.pressed) << "the load ended before the press";
        EXPECT_TRUE(when.loading);
        EXPECT_TRUE(when.greyed);
        EXPECT_FALSE(paced.isLoading());
        EXPECT_TRUE(paced.Button1->isEnabled());
        EXPECT_TRUE(paced.reloadAction()->isEnabled());
        // A second dialog would mean a press started a load of its own.
        EXPECT_EQ(dialogs, 1) << "one load only";
        EXPECT_EQ(paced.isFollowing(), c.followsAfterwards);
        // Compares the paced load's points with a fresh load of the file as it stands now, so
        // after a truncation or rename the new content is what must show.
        EXPECT_EQ(ShownBy(paced, firstPoint), PlainLoad(file))
            << ShownBy(paced, firstPoint).points.size() << " points for " << PlainLoad(file).points.size();
        EXPECT_TRUE(seen.isEmpty()) << seen.join('\n').toStdString();
        if (c.followsAfterwards) {
            // One more line, which the followed window should pick up within five seconds.
            std::ofstream(file.toStdString(), std::ios::binary | std::ios::app) << Line("9") << "\n";
            EXPECT_TRUE(QTest::qWaitFor([&] { return ShownBy(paced, firstPoint) == PlainLoad(file); }, 5000))
                << "the file just loaded is followed";
        }
    }
}

TEST_F(Form, CtrlOAndReturnOrEnterOnTheButtonPressIt)
{
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    struct KeyCase {
        const char* name;
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int presses;
    };
    const KeyCase cases[] = {
        {"Ctrl+O from the check box", form.CheckBox1, Qt::Key_O, Qt::ControlModifier, 1},
        {"Ctrl+O from the button", form.Button1, Qt::Key_O, Qt::ControlModifier, 1},
        {"Return on the button", form.Button1, Qt::Key_Return, Qt::NoModifier, 1},
        {"Enter on the button", form.Button1, Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Space on the button", form.Button1, Qt::Key_Space, Qt::NoModifier, 1},
        // A main window has no default button: Return on the check box does nothing.
        {"Return on the check box", form.CheckBox1, Qt::Key_Return, Qt::NoModifier, 0},
        {"Enter on the check box", form.CheckBox1, Qt::Key_Enter, Qt::KeypadModifier, 0},
        {"O alone", form.Button1, Qt::Key_O, Qt::NoModifier, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case presses with its own widget focused; `answer` is empty, so every press is a
        // cancelled dialog.
        c.focus->setFocus();
        ASSERT_TRUE(c.focus->hasFocus());
        const int before = dialogShown;
        QTest::keyClick(c.focus, c.key, c.modifiers);
        // Presses are counted by the dialog calls each key caused.
        EXPECT_EQ(dialogShown - before, c.presses);
        // No key may toggle the box, not even Space or Ctrl+O while it has focus.
        EXPECT_FALSE(form.CheckBox1->isChecked());
    }
}

TEST_F(Form, AFileNamedAtStartLoadsOnceTheWindowIsShown)
{
    const QString file = write("two.txt", Line("1") + "\n" + Line("2") + "\n");
    // Asks for the load before the window has been shown.
    form.loadFileOnceShown(file);
    QApplication::processEvents();
    EXPECT_EQ(form.Series1->count(), 0u) << "nothing loads before the window is shown";
    form.show();
    // Up to ten rounds of events for the queued load to run.
    for (int i = 0; i < 10 && form.Series1->count() == 0; ++i)
        QApplication::processEvents();
    EXPECT_EQ(form.Series1->count(), 2u);
    EXPECT_EQ(form.Label3->text(), "Всего дней 2");
    answer.reset();
    form.Button1Click();
    EXPECT_EQ(lastPathSeen, file);
    // The single call is the button press above, so the startup load asked the dialog nothing, yet
    // it left its path to be offered.
    EXPECT_EQ(dialogShown, 1) << "the load itself asked nothing";
}

TEST_F(Form, TheExportedPictureIsTheWindowsChart)
{
    // Comma and space separators, so a picture drawn with other ones would differ.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Restores the C locale even when an ASSERT below ends the test early.
    const auto restoreLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(&form, &change);
    const QSize size(640, 400);
    ShowChartAtSize(form, size);
    ASSERT_EQ(form.Chart1->size(), size);
    load(QStringLiteral(EXAMPLES_DIR "/earnings.txt"));
    ASSERT_TRUE(reports.isEmpty());
    const QImage inTheWindow = form.Chart1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Draws the same file at the same size with the regional separators, so any difference in
    // scale, text or separators shows up in the pixels.
    const QImage exported = RenderStatisticsFile(EXAMPLES_DIR "/earnings.txt", size, ReadRegionalSeparators());
    EXPECT_EQ(exported.size(), size);
    EXPECT_TRUE(exported.convertToFormat(QImage::Format_RGB32) == inTheWindow);
    EXPECT_EQ(form.Chart1->numberSeparators().decimal, u',');
}

TEST(ErrorReportText, AddsAFullStopAfterACharacterAboveIt)
{
    // A full stop is added only when the last character's code lies above the full stop's. For
    // example, "/" is one code above "." and gets one, while ".", "-" and the quote mark lie at or
    // below it and get none. An empty text stays empty.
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
    load(QStringLiteral(EXAMPLES_DIR "/earnings.txt"));
    ASSERT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    // Summing the example file gives 3054.5, and 3054.5 / 24 = 127.270833333333.
    EXPECT_EQ(form.Series1->count(), 24u);
    EXPECT_EQ(texts(), (QStringList{"Средний заработок 127.270833333333 $", "Всего заработано 3054.5 $", "Всего дней 24"}));

    const QImage image = form.Chart1->grab().toImage();
    const QRect plot = form.Chart1->plotArea();
    int redInside = 0;
    int redElsewhere = 0;  // The legend's short red lines stand right of the plot area; nothing else is red.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Strong red only: red at 200 or more, green and blue at 80 or less.
            if (c.red() < 200 || c.green() > 80 || c.blue() > 80)
                continue;
            // Red pixels right of the plot area are not counted, since that is where the legend
            // stands.
            if (plot.contains(x, y))
                ++redInside;
            else if (x < plot.right())
                ++redElsewhere;
        }
    }
    EXPECT_EQ(redElsewhere, 0);
    EXPECT_GT(redInside, 50);
}

}  // namespace
