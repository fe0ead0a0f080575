#pragma once

#include "app/CommandLine.h"
#include "output/OutputFile.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// --export, in the picture's own program: the statistics file is read on a thread of its own from
// the start, while the caller starts Qt; finish() then draws and writes the picture. Failures are
// reported as the other batch modes report them (app/BatchModes.h).
class ExportRun {
public:
    // Checks the goal and where the picture goes and, unless either is refused, starts reading the
    // file. Needs no application object.
    explicit ExportRun(const CommandLine& command);
    ~ExportRun();
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    // Waits for the file, draws and writes the picture, and returns the exit status. Needs a
    // QGuiApplication, on the offscreen platform.
    int finish();

private:
    struct Loading;
    // Runs a step that checks or writes the picture's target: 0 when it passed, else the exit
    // status after its one line (a wrong command line where the statistics file would be replaced).
    int WithOutputRefusals(const std::function<void()>& step) const;

    const CommandLine& m_command;
    std::vector<FileIdentity> m_statisticsFile;
    std::unique_ptr<Loading> m_loading;
    // --goal, read with the regional decimal separator.
    std::optional<double> m_goal;
    int m_refusedStatus = 0;
};
