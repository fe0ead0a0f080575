// quellbrook-statistics-window, the window's own program, which the command starts for the window:
// it takes a statistics file to load and Qt's own options, and nothing else.
#include "app/Display.h"
#include "app/QtTranslations.h"
#include "app/StandardStreams.h"
#include "output/OutputFile.h"
#include "window/DesktopIdentity.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QLocale>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

// What is left of the arguments once Qt has taken its own options: nothing or a statistics file's
// name, after "--" if need be, and --follow before "--".
struct WindowArguments {
    std::optional<std::string> file;
    bool follow = false;
    const char* unexpected = nullptr;  // The first argument the window does not take.
};

WindowArguments ReadWindowArguments(int argc, char* argv[])
{
    WindowArguments arguments;
    bool options = true;
    for (int next = 1; next < argc && arguments.unexpected == nullptr; ++next) {
        const std::string_view argument(argv[next]);
        if (options && argument == "--")
            options = false;
        else if (options && argument == "--follow")
            arguments.follow = true;
        else if ((options && argument.size() > 1 && argument[0] == '-') || arguments.file)
            arguments.unexpected = argv[next];
        else
            arguments.file = argv[next];
    }
    if (arguments.follow && !arguments.file && arguments.unexpected == nullptr)
        arguments.unexpected = "--follow";
    return arguments;
}

}  // namespace

int main(int argc, char* argv[])
{
    // First of all, while no descriptor has been opened: see StandardStreams.h. The window writes
    // nothing to standard output, but its failures go to standard error.
    (void)OccupyClosedStandardStreams();
    // A file size limit makes a save fail with its reason, which the window reports.
    std::signal(SIGXFSZ, SIG_IGN);
    if (!HasDisplay())
        return ReportNoDisplay();
    std::optional<PlatformFailureGuard> platformGuard(std::in_place, ExitFailure);
    QApplication application(argc, argv);
    platformGuard.reset();
    const WindowArguments arguments = ReadWindowArguments(argc, argv);
    if (arguments.unexpected != nullptr) {
        std::fprintf(stderr, "quellbrook-statistics-window: the window takes a statistics file to load and Qt's own options, not '%s'.\n",
                     arguments.unexpected);
        return ExitUsage;
    }
    // The file dialog and the message box speak the user's language, as the rest of the window does.
    installQtTranslations(application, QLocale());
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    IdentifyToTheDesktop();
    TForm1 Form1;
    Form1.show();
    // As if chosen in the load dialog, which gives whole paths.
    if (arguments.file)
        Form1.loadFileOnceShown(ShownPath(*arguments.file));
    if (arguments.follow)
        Form1.setFollowing(true);
    return QApplication::exec();
}
