#pragma once

#include "app/CommandLine.h"
#include "app/Display.h"
#include "output/OutputFile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The modes that open no window. Each prints its failure as the error report's text on standard
// error and returns the exit status: 0 done, 1 the file or the output failed, 2 a wrong command
// line that only the file system could tell (the picture would replace the statistics file).

// Needs a QCoreApplication.
int RunSummary(const CommandLine& command);
// --export: the statistics file is read on a thread of its own from the start, while the caller
// starts Qt; finish() then draws and writes the picture.
class ExportRun {
public:
    // Checks where the picture goes and, unless that is refused, starts reading the file. Needs
    // no application object.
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
    int m_refusedStatus = 0;
};

// `text` with every control character written as an escape ("\n", "\t", "\x1b"), so that a
// value from outside cannot break a message into lines.
std::string EscapeControlCharacters(const std::string& text);

// Prints a wrong command line's message and the hint to --help; returns ExitUsage.
int ReportUsageError(const std::string& error);
