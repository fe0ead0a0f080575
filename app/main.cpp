#include "app/BatchModes.h"
#include "app/CommandLine.h"
#include "app/Display.h"
#include "app/QtTranslations.h"
#ifdef QUELLBROOK_WINDOW_ITSELF
#include "ui/DesktopIdentity.h"
#include "ui/Unit1.h"

#include <QApplication>
#endif
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A run without a window ends as soon as its output is out: the system takes back the memory, the
// mappings and the libraries faster than Qt's teardown would (a few milliseconds of a picture's
// fifty). In builds with the address sanitizer it returns, so that the run ends normally and the
// sanitizer can look for leaks.
int EndBatchRun(int status)
{
#if !defined(__SANITIZE_ADDRESS__)
    std::fflush(nullptr);
    std::_Exit(status);
#endif
    return status;
}

// Writes `text` to standard output; a write that fails (a full disk, a closed pipe) is a failure
// with its one line, not a silent success.
int PrintOutput(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "quellbrook-statistics: Cannot write the output. %s.\n", std::strerror(errno));
        return ExitFailure;
    }
    return 0;
}

#ifdef QUELLBROOK_WINDOW_ITSELF
int RunWindow(int argc, char* argv[], const CommandLine& command)
{
    std::optional<PlatformFailureGuard> platformGuard(std::in_place, ExitFailure);
    QApplication application(argc, argv);
    platformGuard.reset();
    // The file dialog and the message box speak the user's language, as the rest of the window does.
    installQtTranslations(application, QLocale());
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    IdentifyToTheDesktop();
    TForm1 Form1;
    Form1.show();
    // As if chosen in the load dialog, which gives whole paths.
    if (!command.file.empty())
        Form1.loadFileOnceShown(ShownPath(command.file));
    return QApplication::exec();
}
#endif

}  // namespace

int main(int argc, char* argv[])
{
    // A file size limit makes a write fail with its reason, which is reported, instead of ending
    // the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!command.error.empty())
        return ReportUsageError(command.error);
    switch (command.mode) {
    case CommandLine::Mode::Help:
        return PrintOutput(CommandLineHelp("quellbrook-statistics"));
    case CommandLine::Mode::Version:
        return PrintOutput("quellbrook-statistics " QUELLBROOK_VERSION "\n");
    case CommandLine::Mode::Summary: {
        SilenceQtNotes();
        QCoreApplication application(argc, argv);
        return EndBatchRun(RunSummary(command));
    }
    case CommandLine::Mode::Export: {
        PrepareBatchHeap();
        SilenceQtNotes();
        // The file is read while Qt starts.
        ExportRun run(command);
        // The picture is drawn on the offscreen platform, so no display is needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Nothing waits for events here: the plain Unix event loop starts faster than GLib's.
        qputenv("QT_NO_GLIB", "1");
        QGuiApplication application(argc, argv);
        return EndBatchRun(run.finish());
    }
    case CommandLine::Mode::Window:
        break;
    }
    if (!HasDisplay()) {
        std::fputs("quellbrook-statistics: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n",
                   stderr);
        return ExitFailure;
    }
#ifdef QUELLBROOK_WINDOW_ITSELF
    return RunWindow(argc, argv, command);
#else
    // The window is a program of its own: this one, which the modes without a window run, then
    // starts without loading Qt's widgets (4 ms of a 1k-line picture's 55).
    return StartTheWindowProgram(argv);
#endif
}
