// quellbrook-statistics-picture, the picture's own program, which the command starts for --export
// and --export-png: it takes the command's arguments, and loads Qt's drawing, which the command
// does not.
#include "app/BatchModes.h"
#include "app/CommandLine.h"
#include "app/Display.h"
#include "app/PictureMode.h"
#include "app/ProcessTuning.h"
#include "app/StandardStreams.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    // First of all, while no descriptor has been opened: see StandardStreams.h.
    const ClosedStandardStreams closed = OccupyClosedStandardStreams();
    // A file size limit makes a write fail with its reason, which is reported, instead of ending
    // the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    PrepareBatchHeap();
    const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!command.error.empty())
        return ReportUsageError(command.error);
    if (command.mode != CommandLine::Mode::Export) {
        std::fputs("quellbrook-statistics-picture: the picture's program takes --export or --export-png and the command's "
                   "options for them.\n",
                   stderr);
        return ExitUsage;
    }
    if (closed.output && command.out == StandardOutputName)
        return ReportClosedStandardOutput(PictureOutputFailure);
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
