// Saving the chart from the window: what the dialog is offered, what is written, and what is refused.
#include "window/Unit1.h"

#include "chart/LineChartWidget.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/TemporaryDirectory.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class SaveImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The example file is copied into the temporary folder, so the saves land beside a copy
        // that can be thrown away.
        statistics = m_temporary.write("earnings.txt", ReadWholeFile(EXAMPLES_DIR "/earnings.txt"));
        // The open dialog always answers with the copy, so Button1Click loads it without a real
        // dialog.
        form.setOpenDialog([this](QWidget*, const QString&) { return std::optional<QString>(QString::fromStdString(statistics.string())); });
        form.setErrorReport([this](const QString& text) { reports << text; });
        // As the desktop's dialog does: it opens in the folder it is given with the name in its
        // name box, and the name typed there is made whole against that folder.
        form.setSaveDialog([this](QWidget*, const TForm1::SaveDialogStart& start) -> std::optional<TForm1::SaveDialogAnswer> {
            starts.push_back(start);
            suggestions << QDir(start.folder).filePath(start.name);
            if (answers.empty())
                return std::nullopt;
            const TForm1::SaveDialogAnswer typed = answers.front();
            answers.erase(answers.begin());
            // absoluteFilePath leaves an absolute path as it is and resolves a relative one, such
            // as "saves/chart2.jpg", inside the start folder.
            return TForm1::SaveDialogAnswer{QDir(start.folder).absoluteFilePath(typed.path), typed.type, start.folder};
        });
        // Records each question's path and answers with whatever replace holds at that moment.
        form.setReplaceQuestion([this](QWidget*, const QString& path) {
            questions << path;
            return replace;
        });
        form.resize(700, 500);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    QString path(const std::string& name) const { return QString::fromStdString((m_temporary.path() / name).string()); }

    TemporaryDirectory m_temporary;
    fs::path statistics;
    TForm1 form;
    // What is typed in the dialog, one answer each time it is shown; then it is cancelled.
    std::vector<TForm1::SaveDialogAnswer> answers;
    std::vector<TForm1::SaveDialogStart> starts;
    // Where each dialog opened, folder and name box together.
    QStringList suggestions;
    bool replace = true;
    QStringList questions;
    QStringList reports;
};

TEST_F(SaveImage, TheMenuEntrySavesTheChartAsTheScreenShowsIt)
{
    QAction* save = form.Chart1->saveImageAction();
    QApplication::processEvents();
    EXPECT_TRUE(save->isVisible()) << "the window connects a save, so the menu offers it";
    EXPECT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));

    // Loads the copy through the stubbed open dialog.
    form.Button1Click();
    ASSERT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    fs::create_directory(m_temporary.path() / "pictures");
    answers = {{path("pictures/chart.png")}};
    save->trigger();
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    ASSERT_EQ(suggestions.size(), 1);
    // The first suggestion is the loaded file's folder and base name with .png.
    EXPECT_EQ(suggestions.last(), path("earnings.png")) << "the loaded file's name, in its folder";
    const QImage saved(path("pictures/chart.png"));
    // Widget size times device pixel ratio, so the check holds on high-DPI screens as well.
    EXPECT_EQ(saved.size(), form.Chart1->size() * form.Chart1->devicePixelRatioF());
    // Both images are converted to RGB32 first, so a difference in alpha format alone does not
    // fail the check.
    EXPECT_TRUE(saved.convertToFormat(QImage::Format_RGB32) == form.Chart1->grab().toImage().convertToFormat(QImage::Format_RGB32));

    // The folder and the format saved last are offered again.
    answers = {{path("pictures/chart.svg"), PictureFormat::Svg}};
    save->trigger();
    // The second dialog is offered the pictures folder and PNG from the first save, and this time
    // writes an SVG.
    EXPECT_EQ(suggestions.last(), path("pictures/earnings.png"));
    // No answers are left, so this dialog is cancelled; only what it was offered is checked.
    save->trigger();
    EXPECT_EQ(suggestions.last(), path("pictures/earnings.svg"));
    // rfind with position 0 returns 0 only when the file starts with the text.
    EXPECT_EQ(ReadWholeFile(m_temporary.path() / "pictures/chart.svg").rfind("<?xml", 0), 0u);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(SaveImage, EveryRefusalComesInRussianBeforeAnyReplaceQuestion)
{
    form.Button1Click();
    const std::string before = ReadWholeFile(statistics);
    // A symlink to the statistics file and a FIFO, both with a .png name, plus a path in a folder
    // that does not exist.
    fs::create_symlink(statistics, m_temporary.path() / "link.png");
    ::mkfifo((m_temporary.path() / "fifo.png").c_str(), 0600);
    const struct {
        QString typed;
        QString report;
    } cases[] = {
        {path("link.png"), "Не удалось сохранить изображение «" + path("link.png")
                               + "»: это файл статистики, который показывает график."},
        {path("fifo.png"), "Не удалось сохранить изображение «" + path("fifo.png") + "»: это не обычный файл."},
        {path("missing/chart.png"),
         "Не удалось сохранить изображение «" + path("missing/chart.png") + "»: такой папки нет."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        reports.clear();
        answers = {{c.typed}};
        form.saveImage();
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports.last(), c.report);
    }
    // Each case answered once and no question was asked, so every refusal came before any replace
    // check.
    EXPECT_TRUE(questions.isEmpty()) << "a refusal comes before any question";
    EXPECT_EQ(ReadWholeFile(statistics), before);
    // The FIFO is still a FIFO, so nothing was written over it.
    EXPECT_TRUE(fs::is_fifo(m_temporary.path() / "fifo.png"));
}

// What is typed, and what comes of it: a refused name offers the dialog again with its name box
// still meaning the place typed, so that mending the extension alone saves where the user meant.
TEST_F(SaveImage, TheNameTypedIsTheNameWritten)
{
    form.Button1Click();
    fs::create_directory(m_temporary.path() / "saves");
    const QString folder = QString::fromStdString(m_temporary.path().string());
    const struct {
        const char* row;
        std::vector<TForm1::SaveDialogAnswer> typed;
        // refusedName is the name in the report, refused is the path that must not be created,
        // offeredAgain is the second dialog's start, and written with startsWith is the file that
        // must appear and its first bytes.
        QString refusedName;
        std::string refused;
        TForm1::SaveDialogStart offeredAgain;
        std::string written;
        std::string startsWith;
    } cases[] = {
        {"another extension is refused, and a name without one takes the chosen type's",
         {{path("chart.jpg"), PictureFormat::Png}, {path("chart"), PictureFormat::Pdf}},
         "chart.jpg",
         "chart.jpg",
         {folder, "chart.jpg"},
         "chart.pdf",
         "%PDF"},
        {"a name typed into a folder below comes back as typed, in the folder the dialog was in",
         {{"saves/chart2.jpg", PictureFormat::Png}, {"saves/chart2.svg", PictureFormat::Png}},
         "chart2.jpg",
         "saves/chart2.jpg",
         {folder, "saves/chart2.jpg"},
         "saves/chart2.svg",
         "<?xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        reports.clear();
        starts.clear();
        answers = c.typed;
        form.saveImage();
        ASSERT_EQ(reports.size(), 1) << reports.join('\n').toStdString();
        EXPECT_EQ(reports.last(), "Изображение сохраняется только как PNG, SVG или PDF, а у имени «" + c.refusedName
                                      + "» другое расширение. Выберите имя на .png, .svg или .pdf.");
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_EQ(starts[1].folder, c.offeredAgain.folder);
        EXPECT_EQ(starts[1].name, c.offeredAgain.name);
        EXPECT_FALSE(fs::exists(m_temporary.path() / c.refused));
        // Nor is the refused name written with the chosen type's extension added.
        EXPECT_FALSE(fs::exists(m_temporary.path() / (c.refused + ".png")));
        EXPECT_EQ(ReadWholeFile(m_temporary.path() / c.written).rfind(c.startsWith, 0), 0u) << c.written;
    }
    EXPECT_TRUE(questions.isEmpty()) << "nothing was there to replace";
    reports.clear();

    // The question is about the name written; a "no" offers the dialog again and writes nothing.
    m_temporary.write("old.svg", "old");
    replace = false;
    // "old" with SVG becomes old.svg, which exists; the "no" leads to a second dialog, cancelled
    // since no answers remain.
    answers = {{path("old"), PictureFormat::Svg}};
    form.saveImage();
    EXPECT_EQ(questions, QStringList{path("old.svg")});
    EXPECT_EQ(ReadWholeFile(m_temporary.path() / "old.svg"), "old");
    replace = true;
    answers = {{path("old"), PictureFormat::Svg}};
    form.saveImage();
    EXPECT_EQ(ReadWholeFile(m_temporary.path() / "old.svg").rfind("<?xml", 0), 0u);
    EXPECT_TRUE(reports.isEmpty());
}

}  // namespace
