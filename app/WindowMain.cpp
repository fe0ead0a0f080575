// quellbrook-statistics-window, the window's own program, which the command starts for the window:
// it takes a statistics file to load and Qt's own options, and nothing else.
#include "app/Display.h"
#include "app/QtTranslations.h"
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

// What is left of the arguments once Qt has taken its own options: nothing, a statistics file's
// name, or "--" and a name.
struct WindowArguments {
    std::optional<std::string> file;
    const char* unexpected = nullptr;  // The first argument the window does not take.
};

WindowArguments ReadWindowArguments(int argc, char* argv[])
{
    WindowArguments arguments;
    int next = 1;
    if (next < argc && std::string_view(argv[next]) == "--")
        ++next;
    else if (next < argc && argv[next][0] == '-' && argv[next][1] != '\0')
        arguments.unexpected = argv[next];
    if (arguments.unexpected == nullptr && argc - next > 1)
        arguments.unexpected = argv[next + 1];
    if (arguments.unexpected == nullptr && next < argc)
        arguments.file = argv[next];
    return arguments;
}

}  // namespace

int main(int argc, char* argv[])
{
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
    return QApplication::exec();
}
