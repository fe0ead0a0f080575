/*
 * Tests how the program names itself to the desktop. ProgramIcon gives the built-in SVG where no
 * icon theme has the icon, and the themed icon where one is installed. The window uses that icon,
 * and IdentifyToTheDesktop sets the desktop file name and RESOURCE_NAME but keeps a name the user
 * set. IconThemesIn limits theme lookup to a temporary folder and puts Qt's global settings back
 * afterwards.
 */
#include "window/DesktopIdentity.h"
#include "window/Unit1.h"

#include "tests/support/TemporaryDirectory.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Runs the test with the icon themes searched only in `folder`, then puts Qt's own paths back.
class IconThemesIn {
public:
    // The current paths and theme are saved before the constructor body changes them, so the
    // destructor can restore them.
    explicit IconThemesIn(const std::filesystem::path& folder)
        : m_paths(QIcon::themeSearchPaths())
        , m_theme(QIcon::themeName())
    {
        QIcon::setThemeSearchPaths({QString::fromStdString(folder.string())});
        // hicolor is the theme folder that the installed-icon test builds.
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    ~IconThemesIn()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_theme);
    }
    // A copy would restore the saved settings a second time.
    IconThemesIn(const IconThemesIn&) = delete;
    IconThemesIn& operator=(const IconThemesIn&) = delete;

private:
    QStringList m_paths;
    QString m_theme;
};

QByteArray BuiltInIcon()
{
    QFile file(QString::fromUtf8(BuiltInIconPath));
    // Empty when the resource cannot be opened, which the caller asserts against.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ProgramIcon, IsTheBuiltInPictureWhereNoThemeHasIt)
{
    TemporaryDirectory noThemes;
    IconThemesIn themes(noThemes.path());
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull()) << "Qt's SVG icon engine may be missing";
    // An empty name tells the built-in picture apart from a themed icon.
    EXPECT_EQ(icon.name(), "") << "not a themed icon";
    for (const int side : {16, 32, 64, 128}) {
        SCOPED_TRACE(side);
        EXPECT_EQ(icon.pixmap(side, side).size(), QSize(side, side));
    }
    // Points of the 128-pixel design: the frame's grey stroke along the left edge, a vertex of the
    // red line, and the transparent corner outside the rounded frame.
    const QImage image = icon.pixmap(128, 128).toImage();
    EXPECT_EQ(image.pixelColor(8, 64).name(), "#5a6270");
    EXPECT_EQ(image.pixelColor(50, 66).name(), "#d41f1f");
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
}

TEST(ProgramIcon, IsTheInstalledThemeIconWhereThereIsOne)
{
    TemporaryDirectory folder;
    std::filesystem::create_directories(folder.path() / "hicolor/scalable/apps");
    // One scalable directory for sizes 1 to 512, so any requested size uses the SVG.
    folder.write("hicolor/index.theme",
                 "[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n"
                 "[scalable/apps]\nMinSize=1\nSize=128\nMaxSize=512\nContext=Applications\nType=Scalable\n");
    const QByteArray svg = BuiltInIcon();
    ASSERT_FALSE(svg.isEmpty()) << "the icon is built into the program";
    // The file name without .svg is the icon name checked below.
    folder.write("hicolor/scalable/apps/io.github.quellbrook.statistics.svg", svg.toStdString());

    IconThemesIn themes(folder.path());
    const QIcon icon = ProgramIcon();
    EXPECT_EQ(icon.name(), "io.github.quellbrook.statistics");
    EXPECT_EQ(icon.pixmap(64, 64).size(), QSize(64, 64));
}

TEST(ProgramIcon, IsTheWindowIcon)
{
    TForm1 form;
    EXPECT_FALSE(form.windowIcon().isNull());
    // QIcon has no equality, so the two icons are compared as rendered 32-pixel images.
    EXPECT_EQ(form.windowIcon().pixmap(32, 32).toImage(), ProgramIcon().pixmap(32, 32).toImage());
}

TEST(IdentifyToTheDesktop, NamesTheWindowsAfterTheDesktopEntry)
{
    const QByteArray saved = qgetenv("RESOURCE_NAME");
    // Unset and set-but-empty are told apart, so the guard can restore either one.
    const bool wasSet = qEnvironmentVariableIsSet("RESOURCE_NAME");
    // The guard runs when the test leaves scope, so the variable and the desktop file name are put
    // back even after a failed check.
    const auto restore = qScopeGuard([&] {
        QGuiApplication::setDesktopFileName({});
        if (wasSet)
            qputenv("RESOURCE_NAME", saved);
        else
            qunsetenv("RESOURCE_NAME");
    });

    // Unset first, so the program's default name is used.
    qunsetenv("RESOURCE_NAME");
    IdentifyToTheDesktop();
    EXPECT_EQ(QGuiApplication::desktopFileName(), "io.github.quellbrook.statistics");
    EXPECT_EQ(qgetenv("RESOURCE_NAME"), "io.github.quellbrook.statistics");

    // A value set beforehand must stay as it is.
    qputenv("RESOURCE_NAME", "chosen-by-the-user");
    IdentifyToTheDesktop();
    EXPECT_EQ(qgetenv("RESOURCE_NAME"), "chosen-by-the-user") << "the user's own instance name is kept";
}

}  // namespace
