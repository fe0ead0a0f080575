// quellbrook-statistics, the command: the modes without a window run here, and for the window it
// starts the window's own program in its place. It links no Qt widgets.
#include "app/BatchModes.h"
#include "app/CommandLine.h"
#include "app/Display.h"
#include "app/ProcessTuning.h"
#include "app/WindowLauncher.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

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
    if (!HasDisplay())
        return ReportNoDisplay();
    return StartTheWindowProgram(argv);
}
