// «Обновить», «Следить за файлом» and «Недавние файлы»: the window keeping up with a file.
#include "window/Unit1.h"
#include "tests/window/ShownByWindow.h"
#include "window/FollowedFile.h"

#include "chart/LineChartWidget.h"
#include "tests/support/TemporaryDirectory.h"

#include <QAction>
#include <QApplication>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

std::string Line(const std::string& figure)
{
    return "01.12.2026 $ USD, day total....: " + figure + "\r\n";
}


// A fresh window's load of the file as it stands.
Shown FreshLoad(const std::filesystem::path& file)
{
    TForm1 fresh;
    fresh.setErrorReport([](const QString&) { });
    fresh.loadFilePath(file);
    return ShownBy(fresh);
}

void Append(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

class Follow : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.setErrorReport([this](const QString& text) { reports << text; });
    }
    TemporaryDirectory directory;
    TForm1 form;
    QStringList reports;
};

TEST_F(Follow, ReloadReplacesTheLastLoadsPointsKeepsTheZoomAndShowsAFailure)
{
    ASSERT_EQ(form.reloadAction()->text(), "Обновить");
    EXPECT_EQ(form.reloadAction()->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_FALSE(form.reloadAction()->isEnabled()) << "nothing loaded, nothing to read again";
    const auto earlier = directory.write("earlier.txt", Line("1") + Line("2"));
    const auto last = directory.write("last.txt", Line("10") + Line("20") + Line("30"));
    form.loadFilePath(earlier);
    form.loadFilePath(last);
    form.SpeedButton1->click();
    const AxisRange zoomed = form.Chart1->axisRange(Axis::Bottom);

    directory.write("last.txt", Line("10") + Line("25"));
    form.reloadAction()->trigger();
    EXPECT_EQ(ShownBy(form, 2), FreshLoad(last));
    EXPECT_EQ(form.Series1->count(), 4u);
    EXPECT_EQ(form.Series1->label(1), "2") << "the earlier load's points stay";
    EXPECT_EQ(form.Chart1->axisRange(Axis::Bottom), zoomed);
    EXPECT_FALSE(form.Chart1->isAutomatic(Axis::Bottom));
    EXPECT_TRUE(reports.isEmpty());

    std::filesystem::remove(last);
    const Shown before = ShownBy(form);
    form.reloadAction()->trigger();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith("Cannot open file")) << reports[0].toStdString();
    EXPECT_EQ(ShownBy(form), before);
}

TEST_F(Follow, RecentFilesAreTheLastEightLoadedEachLoadingAgain)
{
    ASSERT_EQ(form.recentFilesMenu()->title(), "Недавние файлы");
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 9; ++i) {
        files.push_back(directory.write("day & " + std::to_string(i) + ".txt", Line(std::to_string(i))));
        form.loadFilePath(files.back());
    }
    form.loadFilePath(files[3]);
    const QList<QAction*> entries = form.recentFilesMenu()->actions();
    ASSERT_EQ(entries.size(), 8);
    EXPECT_EQ(entries[0]->text(), QString::fromStdString(files[3].string()).replace("&", "&&")) << "the last first, once";
    EXPECT_EQ(entries[1]->text(), QString::fromStdString(files[8].string()).replace("&", "&&"));
    EXPECT_EQ(form.recentFiles().back(), files[1]) << "the oldest beyond eight is gone";
    const std::size_t count = form.Series1->count();
    entries[7]->trigger();
    EXPECT_EQ(form.Series1->count(), count + 1);
    EXPECT_EQ(form.Series1->label(count), "1");
    EXPECT_EQ(form.recentFiles().front(), files[1]);
}

// Writer scripts against a followed file; each ends, once the window has taken the changes in,
// with what a fresh load of the final file shows.
TEST_F(Follow, EveryWriterScriptEndsAsAFreshLoad)
{
    using Step = std::function<void(const std::filesystem::path&)>;
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"whole_lines", {[](const auto& file) { Append(file, Line("3") + Line("4")); }}},
        {"a_line_end_arriving_late", {[](const auto& file) { Append(file, "01.12.2026 $ USD, day total....: 5"); },
                                      [](const auto& file) { Append(file, ".5\r\n"); }}},
        {"a_final_line_without_a_break", {[](const auto& file) { Append(file, "01.12.2026 $ USD, day total....: 6"); }}},
        {"replaced_by_rename", {[](const auto& file) {
             const auto saved = file.parent_path() / "saved.tmp";
             std::ofstream(saved, std::ios::binary) << Line("70");
             std::filesystem::rename(saved, file);
         }}},
        {"deleted_then_created_again", {[](const auto& file) { std::filesystem::remove(file); },
                                        [](const auto& file) { Append(file, Line("8")); }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm1 followed;
        followed.setErrorReport([this](const QString& text) { reports << text; });
        const auto file = directory.write(std::string(c.name) + ".txt", Line("1") + Line("2"));
        followed.setFollowing(true);
        followed.loadFilePath(file);
        EXPECT_TRUE(followed.isFollowing());
        EXPECT_EQ(ShownBy(followed), FreshLoad(file));
        for (const Step& step : c.steps) {
            step(file);
            QTest::qWait(300);
        }
        const Shown expected = FreshLoad(file);
        // A final line without a break waits for the quiet period.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ShownBy(followed) == expected; }, 5000))
            << ShownBy(followed).texts.join("|").toStdString() << " " << ShownBy(followed).points.size() << " for "
            << expected.texts.join("|").toStdString() << " " << expected.points.size();
        EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    }
}

// On the screen the chart draws new points off the window's thread; lines that arrive meanwhile
// are handed over once it is done, none lost and none twice.
TEST_F(Follow, AShownWindowTakesEveryLineWhileItsChartDrawsThem)
{
    std::string lines;
    for (int i = 0; i < 500; ++i)
        lines += Line(std::to_string(i % 97) + "." + std::to_string(i % 10));
    const auto file = directory.write("followed.txt", lines);
    // At full HD a picture of the chart takes long enough to draw that some of the looks the
    // writes bring end while it draws; it is the window's size, far more than the points, that
    // makes the picture slow.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.showNormal();
    form.resize(1920, 1080);
    QTest::qWait(50);
    form.setFollowing(true);
    form.loadFilePath(file);
    QSignalSpy drawn(form.Chart1, &LineChartWidget::pictureDrawn);
    for (int write = 0; write < 150; ++write) {
        Append(file, Line(std::to_string(write)) + Line("0.5"));
        QTest::qWait(4);
    }
    const Shown expected = FreshLoad(file);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShownBy(form) == expected; }, 10'000))
        << ShownBy(form).points.size() << " points for " << expected.points.size();
    EXPECT_GT(drawn.count(), 0);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(Follow, NewPointsAreTakenInWhileScalingAutomaticallyAndNotOnceZoomed)
{
    const auto file = directory.write("followed.txt", Line("1") + Line("2"));
    form.setFollowing(true);
    form.loadFilePath(file);
    Append(file, Line("3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Series1->count() == 3; }, 5000));
    EXPECT_EQ(form.Chart1->axisRange(Axis::Bottom).max, 2);
    form.SpeedButton1->click();
    const AxisRange zoomed = form.Chart1->axisRange(Axis::Bottom);
    Append(file, Line("4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Series1->count() == 4; }, 5000));
    EXPECT_EQ(form.Chart1->axisRange(Axis::Bottom), zoomed);

    form.setFollowing(false);
    EXPECT_FALSE(form.followAction()->isChecked());
    Append(file, Line("5"));
    // Nothing is left that would bring a look: no timer runs and nothing is watched; and a
    // watcher's signal already on its way shows nothing.
    auto* followed = form.findChild<FollowedFile*>();
    ASSERT_NE(followed, nullptr);
    for (const QTimer* timer : followed->findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive());
    const auto* watcher = followed->findChild<QFileSystemWatcher*>();
    ASSERT_NE(watcher, nullptr);
    EXPECT_TRUE(watcher->files().isEmpty());
    EXPECT_TRUE(watcher->directories().isEmpty());
    followed->changed();
    QApplication::processEvents();
    EXPECT_EQ(form.Series1->count(), 4u) << "no longer followed";
}

// «Обновить» reads the followed file again on the window's thread while a look at it may still
// run on the pool: it takes a follower of its own instead of waiting for the look, and what that
// look found is dropped, since the read again has taken it in already. Here the look is started
// just before the read again, and its result can arrive only after it, once events are handled.
TEST(FollowedFile, AReadAgainSupersedesALookStillRunningWithoutWaitingForIt)
{
    TemporaryDirectory directory;
    const auto file = directory.write("followed.txt", Line("1") + Line("2"));
    LineChartWidget chart;
    FollowedFile followed(&chart);
    std::vector<std::pair<FileFollower::Change, std::size_t>> updates;
    QObject::connect(&followed, &FollowedFile::updated,
                     [&](FileFollower::Update& update) { updates.emplace_back(update.change, update.lines.lines.count()); });
    followed.setFile(file, '.');
    ASSERT_EQ(followed.readAgain().lines.lines.count(), 2u);
    followed.watch();

    Append(file, Line("3"));
    followed.changed();
    const FileFollower::Update again = followed.readAgain();
    EXPECT_EQ(again.change, FileFollower::Change::ReadAgain);
    EXPECT_EQ(again.lines.lines.count(), 3u);

    // The next look, asked for while the superseded one may still run, follows on from the read again.
    Append(file, Line("4"));
    followed.changed();
    // One look at a time: a superseded look shown by mistake would come first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !updates.empty(); }, 5000));
    EXPECT_EQ(updates[0].first, FileFollower::Change::Appended);
    EXPECT_EQ(updates[0].second, 1u) << "the superseded look showed what the read again had taken";
}

}  // namespace
