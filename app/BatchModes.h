#pragma once

#include "app/CommandLine.h"
#include "app/Display.h"
#include "logic/Periods.h"

#include <exception>
#include <string>
#include <string_view>

// The modes that open no window, and the failure lines of every batch run. Each mode prints its
// failure as the error report's text on standard error and returns the exit status: 0 done, 1 the
// file or the output failed, 2 a wrong command line that only the file system could tell (the
// picture would replace the statistics file). Plain C++: the command loads no Qt for these.

// --summary: the three summary texts, with the regional decimal separator.
int RunSummary(const CommandLine& command);

// --totals: the totals of FILE by period, one line a period (or CSV with --csv) on standard output,
// and the number of lines without a day, where there are any, on standard error. A file of such
// lines only is a failure with just that line.
int RunTotals(const CommandLine& command);

// "1 line has no day and is in no period", "3 lines have no day and are in no period".
std::string LinesWithoutDayText(std::size_t lines);

// What failed, in the failure line of a write to standard output, before the system's reason.
inline constexpr const char* SummaryOutputFailure = "Cannot write the output";
inline constexpr const char* PictureOutputFailure = "Cannot write the picture to standard output";

// Standard output was closed when the program started (app/StandardStreams.h): reports
// "<whatFailed>. Bad file descriptor", as a write to it would have failed, before anything is read
// or written; returns ExitFailure.
int ReportClosedStandardOutput(const char* whatFailed);

// `text` with every control character written as an escape ("\n", "\t", "\x1b"), so that a
// value from outside cannot break a message into lines.
std::string EscapeControlCharacters(const std::string& text);

// `bytes` as Qt reads text in the local 8-bit encoding, which on this platform is UTF-8: every
// byte that starts no valid UTF-8 sequence (a stray continuation byte, a truncated, overlong or
// surrogate sequence, one beyond U+10FFFF) becomes U+FFFD, and a byte order mark that opens the
// text is dropped, as QString::fromLocal8Bit() then toUtf8() would make it.
std::string AsValidUtf8(std::string_view bytes);

// A failure's one line, without its newline: the error report's text of `what` (a full stop added
// when it ends in a character above it), with names and values from outside, a newline among
// them, shown escaped.
std::string FailureLine(const char* what);

// A wrong command line's message and the hint to --help, two lines without the last newline.
std::string UsageErrorLines(const std::string& error);

// Prints FailureLine() on standard error; returns ExitFailure.
int ReportFailure(const std::exception& failure);

// Prints UsageErrorLines() on standard error; returns ExitUsage.
int ReportUsageError(const std::string& error);

// Throws the one line for an allocation failure, named for what the memory was for, instead of
// "std::bad_alloc".
[[noreturn]] void ThrowNotEnoughMemory(const std::string& forWhat);

// "the statistics file "<name>"", for the failure lines.
std::string StatisticsFileText(const std::string& file);
