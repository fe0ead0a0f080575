// quellbrook-statistics, the command: the summary, the totals by period, the help, the version and every wrong command
// line are answered here, and for the window or a picture it starts their own programs in its
// place. It links no Qt at all, so that a summary costs no more than reading the file.
#include "app/BatchModes.h"
#include "app/CommandLine.h"
#include "app/Display.h"
#include "app/ProcessTuning.h"
#include "app/StandardStreams.h"
#include "app/WindowLauncher.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes `text` to standard output; a write that fails (a full disk, a closed pipe, a standard
// output closed at the start) is a failure with its one line, not a silent success.
int PrintOutput(const std::string& text, bool standardOutputClosed)
{
    if (!standardOutputClosed) {
        std::fputs(text.c_str(), stdout);
        if (std::fflush(stdout) == 0 && !std::ferror(stdout))
            return 0;
    } else {
        errno = EBADF;
    }
    std::fprintf(stderr, "quellbrook-statistics: %s. %s.\n", SummaryOutputFailure, std::strerror(errno));
    return ExitFailure;
}

}  // namespace

int main(int argc, char* argv[])
{
    // First of all, while no descriptor has been opened: see StandardStreams.h. The window's and
    // the picture's programs, started in this one's place, find descriptor 1 open on /dev/null,
    // so whether a picture for standard output has one is told here.
    const ClosedStandardStreams closed = OccupyClosedStandardStreams();
    // A file size limit makes a write fail with its reason, which is reported, instead of ending
    // the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!command.error.empty())
        return ReportUsageError(command.error);
    switch (command.mode) {
    case CommandLine::Mode::Help:
        return PrintOutput(CommandLineHelp("quellbrook-statistics"), closed.output);
    case CommandLine::Mode::Version:
        return PrintOutput("quellbrook-statistics " QUELLBROOK_VERSION "\n", closed.output);
    case CommandLine::Mode::Summary:
        if (closed.output)
            return ReportClosedStandardOutput(SummaryOutputFailure);
        return EndBatchRun(RunSummary(command));
    case CommandLine::Mode::Totals:
        if (closed.output)
            return ReportClosedStandardOutput(SummaryOutputFailure);
        return EndBatchRun(RunTotals(command));
    case CommandLine::Mode::Export:
        if (closed.output && command.out == StandardOutputName)
            return ReportClosedStandardOutput(PictureOutputFailure);
        return StartThePictureProgram(argv);
    case CommandLine::Mode::Window:
        break;
    }
    if (!HasDisplay())
        return ReportNoDisplay();
    return StartTheWindowProgram(argv);
}
