#pragma once

#include "logic/WorkingLines.h"

#include <filesystem>
#include <string>
#include <string_view>

// The plain load, one rule after the other on one thread, that the tests and the fuzz targets check
// the program's chunked load (LoadReducedFile) against. Nothing in the program calls it: its worth
// is that it is simple enough to read as the rules themselves.

// Reads a whole file in one piece and splits it into working lines. Opens and reads it as the
// program's load does (StatisticsFile), so it throws the same StatisticsError texts.
WorkingLines LoadWorkingLines(const std::filesystem::path& file);

// The record rule on one line, returned as a string: the program's own rule
// (ReduceRecordLineInPlace) applied to a copy of the line.
std::string ReduceRecordLine(std::string_view line, char decimalSeparator);

// Deletes every blank line (empty, or spaces only); the others keep their order. The program's
// load leaves such lines out as it reduces them, so the rule has no step of its own there.
void RemoveBlankLines(WorkingLines& lines);
