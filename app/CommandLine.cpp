/*
 * Turns the program's arguments into a CommandLine in two passes. ReadOptions splits them into an
 * Options record of raw texts and files, finding each name in the OptionEntries table, whose
 * member pointers say where a flag or value goes. ParseCommandLine then checks each option against
 * the mode it belongs to and converts the texts (period kinds, days, sizes, picture formats, trend
 * options) into the command's fields. The first problem ends the parse with a CommandLine that
 * holds only the message. Help and version return before any check except the reading of the
 * options. CommandLineHelp builds the usage text from the same size limits that ParseSize
 * enforces.
 */
#include "app/CommandLine.h"

#include "logic/Goal.h"
#include "logic/MovingAverage.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <charconv>
#include <tuple>
#include <utility>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Splits at the first 'x', so "640x480" gives 640 and 480, while "5x3x2" fails because "3x2" is
// not digits and "x480" fails because the width is empty.
std::optional<PictureSize> ParseSize(std::string_view text)
{
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    const auto side = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        // Digits only: from_chars would take a sign, and "+12" or "12 " are no sizes.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        // The text is already one to five plain digits, so only the range is left to check: 0 and
        // anything above MaxPictureSidePx are refused.
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (value < 1 || value > MaxPictureSidePx)
            return std::nullopt;
        return value;
    };
    const std::optional<int> width = side(text.substr(0, x));
    const std::optional<int> height = side(text.substr(x + 1));
    if (!width || !height)
        return std::nullopt;
    return PictureSize{*width, *height};
}

// The kinds of period by their names on the command line.
std::optional<PeriodKind> PeriodKindOfName(std::string_view name)
{
    // "day" is not among these, so --totals refuses it and --view accepts it separately as its
    // default.
    constexpr std::array<std::pair<std::string_view, PeriodKind>, 5> Kinds = {{
        {"week", PeriodKind::Week},
        {"month", PeriodKind::Month},
        {"quarter", PeriodKind::Quarter},
        {"year", PeriodKind::Year},
        {"weekday", PeriodKind::Weekday},
    }};
    const auto found = std::ranges::find(Kinds, name, &std::pair<std::string_view, PeriodKind>::first);
    return found == Kinds.end() ? std::nullopt : std::optional(found->second);
}

// Why `text` is no day, for the message of a day argument that ParseDay() refused: a text of one
// of its forms whose year lies in the years it takes names a date the calendar does not have; any
// other text is not of its forms or not of its years.
bool HasTheFormOfADayInRange(std::string_view text)
{
    // The length test comes first so substr never reaches past the end of the text.
    const auto digits = [&text](std::size_t from, std::size_t count) {
        return text.size() >= from + count
               && text.substr(from, count).find_first_not_of("0123456789") == std::string_view::npos;
    };
    // The four characters are already digits, so text order matches number order: "0999" is below
    // "1000", and four digits can never exceed 9999.
    const auto yearInRange = [&text](std::size_t from) { return text.substr(from, 4) >= "1000"; };
    // yyyy-mm-dd is exactly ten characters. For example, "2026-02-30" has the form and a year in
    // range, so it gets the "is none" message rather than the form message.
    if (text.size() == 10 && digits(0, 4) && text[4] == '-' && digits(5, 2) && text[7] == '-' && digits(8, 2))
        return yearInRange(0);
    // dd.mm.yyyy, with a day and a month of one or two digits.
    const std::size_t firstDot = text.find('.');
    // The second dot is searched for only after a first one, so npos stays npos.
    const std::size_t secondDot = firstDot == std::string_view::npos ? firstDot : text.find('.', firstDot + 1);
    // Checks the lengths of dd.mm.yyyy. For "1.3.2026", firstDot is 1, secondDot is 3 and the size
    // is 8, which is 3+5, so it passes. A two-digit year or a three-digit day fails.
    if (secondDot == std::string_view::npos || firstDot < 1 || firstDot > 2 || secondDot - firstDot - 1 < 1
        || secondDot - firstDot - 1 > 2 || text.size() != secondDot + 5)
        return false;
    return digits(0, firstDot) && digits(firstDot + 1, secondDot - firstDot - 1) && digits(secondDot + 1, 4)
           && yearInRange(secondDot + 1);
}

// The message for the text of a day argument that ParseDay() refused.
std::string NoDayMessage(std::string_view option, const std::string& text)
{
    // Chooses between a real-looking but impossible date and a text of the wrong form or years.
    if (HasTheFormOfADayInRange(text))
        return std::string(option) + " takes a day of the calendar, and " + text + " is none";
    return std::string(option) + " takes a day as dd.mm.yyyy or yyyy-mm-dd of the years 1000 to 9999, not \"" + text + "\"";
}

}  // namespace

// Also used by RunSummary when the regional separator refuses a goal that passed here.
std::string NoGoalMessage(const std::string& text)
{
    return "--goal takes a number, as 150 or 127.5, not \"" + text + "\"";
}

namespace {

// The raw texts as given, before any check. An optional tells an absent value from an empty one,
// so "--export=" reaches the later "name is empty" check.
struct Options {
    bool summary = false;
    bool help = false;
    bool version = false;
    bool follow = false;
    std::optional<std::string> exportAny;
    std::optional<std::string> exportPng;
    std::optional<std::string> size;
    std::optional<std::string> format;
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::optional<std::string> xLabels;
    std::optional<std::string> totals;
    bool csv = false;
    std::optional<std::string> view;
    bool noLegend = false;
    std::optional<std::string> goal;
    std::optional<std::string> average;
    bool runningTotal = false;
    std::vector<std::string> files;
};

// The options by name: a flag, or one taking a value, and what that value is, for the message of
// a value left out ("--from needs a day").
struct OptionEntry {
    std::string_view name;
    // Each entry sets exactly one of flag and value; valueNeeded is read only for value options.
    bool Options::*flag = nullptr;
    std::optional<std::string> Options::*value = nullptr;
    std::string_view valueNeeded = {};
};
// "-h" is missing from the table because it is handled apart as the only single-dash option.
constexpr std::array<OptionEntry, 18> OptionEntries = {{
    {"summary", &Options::summary, nullptr},
    {"totals", nullptr, &Options::totals, "week, month, quarter, year or weekday"},
    {"csv", &Options::csv, nullptr},
    {"help", &Options::help, nullptr},
    {"version", &Options::version, nullptr},
    {"follow", &Options::follow, nullptr},
    {"export", nullptr, &Options::exportAny, "a picture file"},
    {"export-png", nullptr, &Options::exportPng, "a picture file"},
    {"size", nullptr, &Options::size, "a size, WIDTHxHEIGHT"},
    {"format", nullptr, &Options::format, "png, svg or pdf"},
    {"from", nullptr, &Options::from, "a day"},
    {"to", nullptr, &Options::to, "a day"},
    {"x-labels", nullptr, &Options::xLabels, "texts or dates"},
    {"no-legend", &Options::noLegend, nullptr},
    {"view", nullptr, &Options::view, "day, week, month, quarter, year or weekday"},
    {"goal", nullptr, &Options::goal, "a number"},
    {"average", nullptr, &Options::average, "7, 30 or 365"},
    {"running-total", &Options::runningTotal, nullptr},
}};

const OptionEntry* FindOption(std::string_view name)
{
    const auto found = std::ranges::find(OptionEntries, name, &OptionEntry::name);
    return found == OptionEntries.end() ? nullptr : &*found;
}

// Whether an argument is one of the options, alone or with its value joined. Where a value is due,
// such an argument means the value was left out: "--from --to 01.03.2026" is a --from without its
// day, not a day named "--to" and a second file. Anything else, "-" and "-5x3" among them, is a value.
bool NamesAnOption(std::string_view argument)
{
    if (argument == "-h")
        return true;
    if (!argument.starts_with("--") || argument.size() == 2)
        return false;
    // With no '=', find gives npos and npos - 2 takes the rest of the name. For example,
    // "--from=01.03.2026" yields "from", and "--=x" yields an empty name that is not found.
    return FindOption(argument.substr(2, argument.find('=') - 2)) != nullptr;
}

// Splits the arguments into options and files; an empty result means they were read.
std::string ReadOptions(const std::vector<std::string>& arguments, Options& options)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Everything after "--" is a file, even text that starts with '-'.
        if (argument == "--") {
            options.files.insert(options.files.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            break;
        }
        // A lone "-" is a name like any other: standard output where a picture goes.
        if (argument.size() < 2 || argument[0] != '-') {
            options.files.push_back(argument);
            continue;
        }
        if (argument == "-h") {
            options.help = true;
            continue;
        }
        // Any other single-dash argument is refused; "-abc" reports "Unknown option 'abc'."
        if (argument[1] != '-')
            return "Unknown option '" + argument.substr(1) + "'.";
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const OptionEntry* option = FindOption(name);
        if (option == nullptr)
            return "Unknown option '" + name + "'.";
        // A flag given with a value, such as "--csv=yes", is refused. A repeated flag just sets it
        // again.
        if (option->flag != nullptr) {
            if (equals != std::string::npos)
                return "Unexpected value after '--" + name + "'.";
            options.*option->flag = true;
        } else if (equals != std::string::npos) {
            // The joined value is taken as is, even when empty. A repeated value option keeps the
            // last value given.
            options.*option->value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size() && !NamesAnOption(arguments[i + 1])) {
            // The next argument is taken as the value unless it names an option, so "--export -"
            // writes to standard output.
            options.*option->value = arguments[++i];
        } else {
            // For example, a trailing "--from" gives "--from needs a day"; the usage report adds
            // the full stop.
            return "--" + name + " needs " + std::string(option->valueNeeded);
        }
    }
    return {};
}

// The picture's format: from --format, else from OUT's extension; `--export-png` writes PNG only.
std::string ChoosePictureFormat(const Options& options, CommandLine& command)
{
    const bool toStandardOutput = command.out == StandardOutputName;
    const std::optional<PictureFormat> byExtension = PictureFormatOfFileName(command.out);
    // A file needs a known extension. Standard output has none, so it starts as PNG until --format
    // says otherwise.
    if (!toStandardOutput && !byExtension)
        return "The picture's name must end in .png, .svg or .pdf, not \"" + command.out + "\"";
    command.format = byExtension.value_or(PictureFormat::Png);
    if (options.format) {
        const std::optional<PictureFormat> named = PictureFormatOfName(*options.format);
        if (!named)
            return "The format must be png, svg or pdf, not \"" + *options.format + "\"";
        // "--export out.svg --format pdf" is refused. For standard output, byExtension is empty,
        // so any named format passes.
        if (byExtension && byExtension != named)
            return "--format " + *options.format + " does not match the name \"" + command.out + "\"";
        command.format = *named;
    }
    // This catches both "--export-png x.svg" and "--export-png - --format svg".
    if (options.exportPng && command.format != PictureFormat::Png)
        return "--export-png writes PNG only; --export writes SVG and PDF";
    return {};
}

// --average and --running-total: lines of the view by days, drawn in a picture.
std::string ReadTrendOptions(const Options& options, bool exporting, CommandLine& command)
{
    // Placement is checked before the value, so a misplaced --average is reported as misplaced
    // even when its value is also wrong.
    if (options.average && !exporting)
        return "--average is for --export and --export-png only";
    if (options.runningTotal && !exporting)
        return "--running-total is for --export and --export-png only";
    // The value must be exactly a choice's decimal text, so "07" or "7.0" is refused.
    if (options.average) {
        const auto window = std::ranges::find_if(MovingAverage::WindowChoices, [&](int days) {
            return *options.average == std::to_string(days);
        });
        if (window == std::end(MovingAverage::WindowChoices))
            return "--average takes 7, 30 or 365, not \"" + *options.average + "\"";
        command.averageDays = *window;
    }
    command.runningTotal = options.runningTotal;
    // command.view is set earlier only for views other than day, so "--view day" passes together
    // with --average or --running-total.
    if ((options.average || options.runningTotal) && command.view)
        return std::string(options.average ? "--average" : "--running-total") + " draws in the view by days only, not with --view "
               + *options.view;
    if (options.average && options.runningTotal)
        return "--average and --running-total cannot be drawn together: a day's average is not on the running total's scale";
    return {};
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine command;
    Options options;
    // Replaces the whole command, so fields that ChoosePictureFormat or ReadTrendOptions already
    // filled do not survive next to an error.
    const auto wrong = [&command](std::string error) {
        command = CommandLine{};
        command.error = std::move(error);
        return command;
    };
    if (std::string problem = ReadOptions(arguments, options); !problem.empty())
        return wrong(problem);
    // Help and version win over every later check. For example, "-h --csv" shows the help instead
    // of refusing --csv.
    if (options.help) {
        command.mode = CommandLine::Mode::Help;
        return command;
    }
    if (options.version) {
        command.mode = CommandLine::Mode::Version;
        return command;
    }
    if (options.files.size() > 1)
        return wrong("Only one file can be given");
    command.file = options.files.empty() ? std::string() : options.files.front();
    // Counts the mode options given. With none, no branch below sets a mode, and the file checks
    // compare the mode with Window.
    const int modes = int(options.summary) + int(options.totals.has_value()) + int(options.exportAny.has_value())
                      + int(options.exportPng.has_value());
    if (modes > 1)
        return wrong("Only one of --summary, --totals, --export and --export-png can be given");
    if (options.totals) {
        const std::optional<PeriodKind> kind = PeriodKindOfName(*options.totals);
        if (!kind)
            return wrong("--totals takes week, month, quarter, year or weekday, not \"" + *options.totals + "\"");
        command.periodKind = *kind;
    }
    if (options.csv && !options.totals)
        return wrong("--csv is for --totals only");
    command.csv = options.csv;
    const bool exporting = options.exportAny || options.exportPng;
    if (options.size && !exporting)
        return wrong("--size is for --export and --export-png only");
    if (options.format && !exporting)
        return wrong("--format is for --export and --export-png only");
    if (options.xLabels && !exporting)
        return wrong("--x-labels is for --export and --export-png only");
    if (options.xLabels && *options.xLabels != "texts" && *options.xLabels != "dates")
        return wrong("--x-labels takes texts or dates, not \"" + *options.xLabels + "\"");
    // Comparing an empty optional with "dates" gives false, so texts are the default.
    command.xLabelsAreDates = options.xLabels == "dates";
    if (options.view && !exporting)
        return wrong("--view is for --export and --export-png only");
    if (options.view) {
        // A view name that is a period kind sets the view. "day" leaves it empty as the default,
        // and any other text is refused.
        if (const std::optional<PeriodKind> kind = PeriodKindOfName(*options.view))
            command.view = kind;
        else if (*options.view != "day")
            return wrong("--view takes day, week, month, quarter, year or weekday, not \"" + *options.view + "\"");
    }
    if (options.noLegend && !exporting)
        return wrong("--no-legend is for --export and --export-png only");
    command.legend = !options.noLegend;
    if (std::string problem = ReadTrendOptions(options, exporting, command); !problem.empty())
        return wrong(problem);
    if (options.goal && !options.summary && !exporting)
        return wrong("--goal is for --summary, --export and --export-png only");
    // Either separator is a decimal one where the regional one is a comma, the wider reading: the
    // regional one is known where the goal is used.
    if (options.goal && !ReadGoal(*options.goal, ','))
        return wrong(NoGoalMessage(*options.goal));
    // Kept as text, because the separator it must be read with is known only at run time.
    command.goal = options.goal;
    if ((options.from || options.to) && !options.summary && !options.totals)
        return wrong("--from and --to are for --summary and --totals only");
    // Each tuple is the option's name, its raw text and the day slot of the command it fills.
    for (const auto& [option, text, end] : {std::tuple{"--from", &options.from, &command.days.from},
                                            std::tuple{"--to", &options.to, &command.days.to}}) {
        if (!*text)
            continue;
        const std::optional<DayNumber> day = ParseDay(**text);
        if (!day)
            return wrong(NoDayMessage(option, **text));
        *end = *day;
    }
    // Equal days pass, giving a range of one day.
    if (command.days.from > command.days.to)
        return wrong("--from " + *options.from + " comes after --to " + *options.to);
    command.daysLimited = options.from || options.to;
    // The earlier count of modes allows at most one of these branches.
    if (options.summary)
        command.mode = CommandLine::Mode::Summary;
    if (options.totals)
        command.mode = CommandLine::Mode::Totals;
    if (exporting) {
        command.mode = CommandLine::Mode::Export;
        // Only one of the two export options can be present here, because of the count of modes.
        command.out = options.exportAny ? *options.exportAny : *options.exportPng;
        if (command.out.empty())
            return wrong("The picture's name is empty");
        // The name's format is checked before the size, so a wrong name is reported first.
        if (std::string problem = ChoosePictureFormat(options, command); !problem.empty())
            return wrong(problem);
        if (options.size) {
            const std::optional<PictureSize> size = ParseSize(*options.size);
            if (!size)
                return wrong("The size must be WIDTHxHEIGHT, each from 1 to " + std::to_string(MaxPictureSidePx) + ", not \""
                             + *options.size + "\"");
            command.size = *size;
        }
    }
    // Only the window may start without a file.
    if (command.mode != CommandLine::Mode::Window && command.file.empty())
        return wrong("A statistics file is needed");
    // A --follow outside the window is reported before a --follow without a file.
    if (options.follow && command.mode != CommandLine::Mode::Window)
        return wrong("--follow is for the window only");
    if (options.follow && command.file.empty())
        return wrong("--follow needs a statistics file to follow");
    command.follow = options.follow;
    return command;
}

// The size limits and the default size come from the same constants that ParseSize and the picture
// use, so the help text stays in step with them.
std::string CommandLineHelp(const std::string& programName)
{
    const std::string side = std::to_string(MaxPictureSidePx);
    return "Usage: " + programName + " [options] [FILE]\n"
           "Shows the daily earnings of a statistics file as a chart with their average, total and number of days.\n"
           "With FILE, the window opens and loads it.\n"
           "\n"
           "Options:\n"
           "  --summary                 Print the three summary texts of FILE, one a line, and exit.\n"
           "  --totals <week|month|quarter|year|weekday>\n"
           "                            Print the totals of FILE by period, one period a line in time order\n"
           "                            (weekdays from Monday 1 to Sunday 7), tab-separated: the period, its\n"
           "                            first and last day, days, total, average, lowest, highest and the change\n"
           "                            to the period before in per cent; and exit. The lines without a day are\n"
           "                            counted on standard error.\n"
           "  --csv                     With --totals: CSV with a header row, numbers with a full stop, and the\n"
           "                            days of the lowest and the highest figure.\n"
           "  --from <DAY>, --to <DAY>  With --summary or --totals: only the lines whose day is in that range,\n"
           "                            both ends included, as dd.mm.yyyy or yyyy-mm-dd of the years 1000 to 9999;\n"
           "                            a line's day is the date before and just after its $.\n"
           "  --goal <VALUE>            With --summary: a fourth line, how many days reached a daily goal of\n"
           "                            VALUE, a number with the regional decimal separator or a full stop;\n"
           "                            with --export, the picture draws the goal as the window does.\n"
           "  --export <OUT>            Draw the chart of FILE as the window shows it, write it to OUT and exit.\n"
           "                            OUT's extension picks the format: .png, .svg or .pdf; - is standard output.\n"
           "  --export-png <OUT.png>    The same, for PNG only.\n"
           "  --format <png|svg|pdf>    The picture's format, where OUT's name cannot tell it (-).\n"
           "  --size <WxH>              The picture's size in pixels, from 1x1 to " + side + "x" + side + " (default "
           + std::to_string(DefaultPictureSize.width) + "x" + std::to_string(DefaultPictureSize.height) + ");\n"
           "                            for SVG and PDF the page, at 96 pixels an inch.\n"
           "  --x-labels <texts|dates>  Under the picture's plot, the points' figure texts (the default) or their\n"
           "                            days, on calendar ticks.\n"
           "  --no-legend               The picture without its legend; the plot takes its width.\n"
           "  --view <VIEW>             The picture's view: day (the line, the default), or one bar a week,\n"
           "                            month, quarter, year or weekday.\n"
           "  --average <7|30|365>      Beside the picture's line, the moving average of the lines whose day lies\n"
           "                            in that many calendar days up to each point's day.\n"
           "  --running-total           The picture's line shows each load's running total, not each figure.\n"
           "  --follow                  In the window: follow FILE, taking in the days a writer adds to it.\n"
           "  -h, --help                Show this help and exit.\n"
           "  --version                 Show the version and exit.\n"
           "\n"
           "Arguments:\n"
           "  [FILE]                    The statistics file to load.\n"
           "\n"
           "Exit status: 0 done, 1 the file or the picture failed, 2 a wrong command line.\n";
}
