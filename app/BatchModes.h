#pragma once

#include "app/CommandLine.h"

// The modes that open no window. Each prints its failure as the error report's text on standard
// error and returns the exit status: 0 done, 1 the file or the output failed, 2 a wrong command
// line that only the file system could tell (the picture would replace the statistics file).

// Exit statuses shared by every mode.
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

// Needs a QCoreApplication.
int RunSummary(const CommandLine& command);
// Needs a QGuiApplication, on the offscreen platform.
int RunExport(const CommandLine& command);

// Prints a wrong command line's message and the hint to --help; returns ExitUsage.
int ReportUsageError(const std::string& error);
