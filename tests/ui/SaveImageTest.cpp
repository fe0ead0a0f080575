// Saving the chart from the window: what the dialog is offered, what is written, and what is refused.
#include "ui/Unit1.h"

#include "chart/LineChartWidget.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/TemporaryDirectory.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh window and folder. The open dialog always answers with the copied
// example, every error text goes into reports, and the save dialog records the name it was offered
// and answers with `answer`.
class SaveImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The example is copied into the test's own folder, so the suggested save folder and the
        // symlink below both live there.
        statistics = m_temporary.write("earnings.txt", ReadWholeFile(EXAMPLES_DIR "/earnings.txt"));
        form.setOpenDialog([this](QWidget*, const QString&) { return std::optional<QString>(QString::fromStdString(statistics.string())); });
        form.setErrorReport([this](const QString& text) { reports << text; });
        form.setSaveDialog([this](QWidget*, const QString& suggested) {
            suggestions << suggested;
            return answer;
        });
        form.resize(700, 500);
        form.show();
        // The grab comparison below needs a window that has really been shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    QString path(const std::string& name) const { return QString::fromStdString((m_temporary.path() / name).string()); }

    TemporaryDirectory m_temporary;
    fs::path statistics;
    TForm1 form;
    // Set before each save; std::nullopt is used only to see the next suggestion without saving.
    std::optional<QString> answer;
    QStringList suggestions;
    QStringList reports;
};

TEST_F(SaveImage, TheMenuEntrySavesTheChartAsTheScreenShowsIt)
{
    QAction* save = form.Chart1->saveImageAction();
    // Queued events run first, so the action's state is current when it is checked.
    QApplication::processEvents();
    EXPECT_TRUE(save->isVisible()) << "the window connects a save, so the menu offers it";
    EXPECT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));

    // Loading goes through the replaced open dialog, so the chart has points and the suggestion is
    // taken from the loaded file.
    form.Button1Click();
    ASSERT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    fs::create_directory(m_temporary.path() / "pictures");
    answer = path("pictures/chart.png");
    save->trigger();
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    ASSERT_EQ(suggestions.size(), 1);
    // For earnings.txt in the temporary folder, the suggestion is earnings.png in that same
    // folder.
    EXPECT_EQ(suggestions.last(), path("earnings.png")) << "the loaded file's name, in its folder";
    const QImage saved(*answer);
    // The picture is in device pixels: at a ratio of 2, a 700×500 widget gives 1400×1000.
    EXPECT_EQ(saved.size(), form.Chart1->size() * form.Chart1->devicePixelRatioF());
    // Both images are converted to RGB32, so a difference in pixel format or alpha alone does not
    // fail the comparison.
    EXPECT_TRUE(saved.convertToFormat(QImage::Format_RGB32) == form.Chart1->grab().toImage().convertToFormat(QImage::Format_RGB32));

    // The folder and the format saved last are offered again.
    answer = path("pictures/chart.svg");
    save->trigger();
    // After chart.png was saved in pictures, the offer keeps that folder and .png but uses the
    // loaded file's name.
    EXPECT_EQ(suggestions.last(), path("pictures/earnings.png"));
    answer = std::nullopt;
    save->trigger();
    EXPECT_EQ(suggestions.last(), path("pictures/earnings.svg"));
    // rfind at position 0 checks that the file starts with an XML declaration, so the .svg answer
    // wrote SVG.
    EXPECT_EQ(ReadWholeFile(m_temporary.path() / "pictures/chart.svg").rfind("<?xml", 0), 0u);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(SaveImage, TheStatisticsFileIsNeverReplaced)
{
    form.Button1Click();
    const std::string before = ReadWholeFile(statistics);
    // The link is named like a picture but points at the statistics file; the save must see
    // through it.
    fs::create_symlink(statistics, m_temporary.path() / "link.png");
    answer = path("link.png");
    // saveImage is called directly, without the menu action.
    form.saveImage();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.last(), "Cannot write file \"" + path("link.png") + "\". It is the statistics file the chart shows.");
    EXPECT_EQ(ReadWholeFile(statistics), before);

    answer = path("chart.gif");
    form.saveImage();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.last(), "The picture's name must end in .png, .svg or .pdf, not \"chart.gif\"");
    // A refused extension leaves no file behind.
    EXPECT_FALSE(fs::exists(m_temporary.path() / "chart.gif"));
}

}  // namespace
