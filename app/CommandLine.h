#pragma once

#include "batch/PictureFormat.h"
#include "logic/DayOfLine.h"
#include "logic/Periods.h"

#include <optional>
#include <string>
#include <vector>

// What the program was asked to do, read from its arguments and nothing else: no file is opened
// here, so every row of the grammar can be tested in-process.
struct CommandLine {
    enum class Mode { Window, Summary, Totals, Export, Help, Version };
    Mode mode = Mode::Window;
    // File names exactly as given: bytes, which need not be UTF-8 and reach the file system as they
    // are. `file` may be empty in the window mode; `out` is "-" for standard output.
    std::string file;
    std::string out;
    PictureFormat format = PictureFormat::Png;
    PictureSize size = DefaultPictureSize;
    // --x-labels dates: the picture's bottom axis writes the points' days, not their texts.
    bool xLabelsAreDates = false;
    // --no-legend: the picture has no legend, and the plot takes its width.
    bool legend = true;
    // --totals: the kind of period, and --csv: the table as CSV rather than tab-separated lines.
    PeriodKind periodKind = PeriodKind::Month;
    bool csv = false;
    // --view week|month|quarter|year|weekday: the picture of that period view, one bar a period;
    // nothing (--view day, or no --view) for the line of days.
    std::optional<PeriodKind> view;
    // --average 7|30|365: the picture's moving average by that many calendar days, 0 for none;
    // --running-total: its line shows each load's running total. The view by days only.
    int averageDays = 0;
    bool runningTotal = false;
    // --summary or --totals of the lines whose day is in `days` only, where daysLimited.
    DayRange days;
    bool daysLimited = false;
    // --goal VALUE: a daily goal, as given; --summary adds a line of the days that reached it. Its
    // number is read with the regional decimal separator where it is used (GoalOf()), which a
    // command line read from its arguments alone does not know; a text that is no number with
    // either separator is refused here.
    std::optional<std::string> goal;
    // The window follows `file` as a writer adds to it (--follow).
    bool follow = false;
    // Set when the command line makes no sense: the one line to show, and nothing else is valid.
    std::string error;
};

// Reads the arguments after the program's name. Options may come before or after FILE, a value
// after its option or joined with "=", and "--" ends the options. An option's name where a value is
// due is that value missing, never taken for it.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The message for a --goal whose text is no number.
std::string NoGoalMessage(const std::string& text);

// The text of --help, for the program named `programName`.
std::string CommandLineHelp(const std::string& programName);
