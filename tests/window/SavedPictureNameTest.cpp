// The save dialog's name rule: the name typed is the name written.
#include "window/SavedPictureName.h"

#include <gtest/gtest.h>

namespace {

// Each row pairs a typed path and the type chosen in the dialog's list with the path to be written
// and the format recognised from it. For example, "/d/chart" with Pdf gives "/d/chart.pdf", while
// "/d/chart.jpg" with Png keeps its name and gets no format, which means the name is refused
// rather than given a second extension.
TEST(SavedPictureName, TheNameTypedIsTheNameWritten)
{
    const struct {
        // Text for SCOPED_TRACE, so a failing check names its row.
        const char* row;
        QString typed;
        PictureFormat chosen;
        QString path;
        // Empty where the name is refused; otherwise the format the written path ends in, which
        // can differ from `chosen` when the typed extension wins.
        std::optional<PictureFormat> format;
    } cases[] = {
        {"no extension takes the chosen type's", "/d/chart", PictureFormat::Pdf, "/d/chart.pdf", PictureFormat::Pdf},
        {"a picture's extension is kept over the list", "/d/chart.svg", PictureFormat::Png, "/d/chart.svg", PictureFormat::Svg},
        {"in any letter case", "/d/Chart.PNG", PictureFormat::Pdf, "/d/Chart.PNG", PictureFormat::Png},
        {"another extension is refused, not doubled", "/d/chart.jpg", PictureFormat::Png, "/d/chart.jpg", std::nullopt},
        {"the statistics file's own name likewise", "/d/earnings.txt", PictureFormat::Pdf, "/d/earnings.txt", std::nullopt},
        {"a dot in a folder is no extension", "/d/v1.2/chart", PictureFormat::Svg, "/d/v1.2/chart.svg", PictureFormat::Svg},
        {"a hidden file's dot is no extension", "/d/.chart", PictureFormat::Png, "/d/.chart.png", PictureFormat::Png},
        {"a trailing dot is an empty extension", "/d/chart.", PictureFormat::Png, "/d/chart.", std::nullopt},
        {"Cyrillic names", "/d/график", PictureFormat::Svg, "/d/график.svg", PictureFormat::Svg},
    };
    for (const auto& c : cases) {
        // The trace stays in force for both checks of this pass through the loop.
        SCOPED_TRACE(c.row);
        const SavedPictureName name = NameForSavedPicture(c.typed, c.chosen);
        EXPECT_EQ(name.path, c.path);
        EXPECT_EQ(name.format, c.format);
    }
}

// Each refusal is a reason plus an errno value. For System reasons only the errno picks the
// wording, so EACCES, ENOSPC and EFBIG each get their own phrase, while the other reasons ignore
// the errno given.
TEST(SavedPictureName, RefusalsAreWordedInRussian)
{
    // The same path is passed both here and inside each error, and the text quotes it once in «»
    // after the fixed prefix.
    const QString path = QStringLiteral("/d/chart.png");
    const struct {
        OutputError error;
        QString text;
    } cases[] = {
        {{OutputError::Reason::IsProtected, 0, "/d/chart.png"}, "это файл статистики, который показывает график"},
        {{OutputError::Reason::NotARegularFile, 0, "/d/chart.png"}, "это не обычный файл"},
        {{OutputError::Reason::OwnerOnlyFolder, EPERM, "/d/chart.png"}, "файл в папке, где заменить его может только владелец"},
        {{OutputError::Reason::System, EACCES, "/d/chart.png"}, "нет прав на запись"},
        {{OutputError::Reason::System, ENOSPC, "/d/chart.png"}, "на диске нет места"},
        {{OutputError::Reason::System, EFBIG, "/d/chart.png"}, "файл больше, чем разрешено"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The expected text is the fixed prefix, the quoted path, a colon and the reason's phrase,
        // with nothing after it.
        EXPECT_EQ(SaveRefusalText(path, c.error), "Не удалось сохранить изображение «/d/chart.png»: " + c.text);
    }
}

}  // namespace
