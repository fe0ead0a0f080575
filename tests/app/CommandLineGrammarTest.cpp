// The command line's grammar, in-process: arguments in, a plain result out, no file opened.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Mode = CommandLine::Mode;

// One row of the accepted-command-line table: the arguments and the parse expected from them. The
// follow flag has no field of its own; the loop below derives it from the row's name.
struct GrammarCase {
    // Shown by SCOPED_TRACE on a failure, and searched for "followed" to set the expected follow
    // flag.
    const char* name;
    std::vector<std::string> arguments;
    Mode mode;
    // Expected statistics file; an empty string means none was given.
    std::string file;
    // Expected picture path, kept byte for byte as typed, so "o.PNG" keeps its capitals and "-"
    // names standard output.
    std::string out;
    // Rows that leave format and size unset expect these defaults. This is how the table checks
    // that a plain --export or --export-png of a .png name, or of "-", gives PNG at the default
    // size.
    PictureFormat format = PictureFormat::Png;
    PictureSize size = DefaultPictureSize;
};

// Every row must parse with an empty error. An empty error is the parser's only sign of success,
// so each field below is compared only once that holds.
TEST(CommandLineGrammar, ReadsEveryModeAndItsValues)
{
    // The picture format comes from the name's extension regardless of case ("o.SVG" gives Svg).
    // Only the last dot counts, so "dir.v2/o.pdf" is a PDF. "-" is PNG unless --format names
    // another. After "--", "--help" is a file, not an option. Bytes that are not UTF-8 pass
    // through unchanged.
    const GrammarCase cases[] = {
        {"nothing opens the empty window", {}, Mode::Window, "", ""},
        {"a file opens the window with it", {"a.txt"}, Mode::Window, "a.txt", ""},
        {"a file followed in the window", {"a.txt", "--follow"}, Mode::Window, "a.txt", ""},
        {"summary before the file", {"--summary", "a.txt"}, Mode::Summary, "a.txt", ""},
        {"summary after the file", {"a.txt", "--summary"}, Mode::Summary, "a.txt", ""},
        {"totals", {"--totals", "month", "a.txt"}, Mode::Totals, "a.txt", ""},
        {"png by its old option", {"--export-png", "o.png", "a.txt"}, Mode::Export, "a.txt", "o.png"},
        {"png with its value joined", {"--export-png=o.PNG", "a.txt"}, Mode::Export, "a.txt", "o.PNG"},
        {"svg by extension in capitals", {"--export", "o.SVG", "a.txt"}, Mode::Export, "a.txt", "o.SVG", PictureFormat::Svg},
        {"pdf by extension", {"--export", "dir.v2/o.pdf", "a.txt"}, Mode::Export, "a.txt", "dir.v2/o.pdf", PictureFormat::Pdf},
        {"standard output is png unless told", {"--export", "-", "a.txt"}, Mode::Export, "a.txt", "-"},
        {"standard output as pdf", {"--export", "-", "--format", "PDF", "a.txt"}, Mode::Export, "a.txt", "-", PictureFormat::Pdf},
        {"png to standard output by the old option", {"--export-png", "-", "a.txt"}, Mode::Export, "a.txt", "-"},
        {"format agreeing with the name", {"--export", "o.svg", "--format=svg", "a.txt"}, Mode::Export, "a.txt", "o.svg", PictureFormat::Svg},
        {"size", {"--export", "o.png", "--size", "320x200", "a.txt"}, Mode::Export, "a.txt", "o.png", PictureFormat::Png, {320, 200}},
        {"largest size", {"--export", "o.png", "--size=16384x16384", "a.txt"}, Mode::Export, "a.txt", "o.png", PictureFormat::Png, {16384, 16384}},
        {"a file that looks like an option after --", {"--summary", "--", "--help"}, Mode::Summary, "--help", ""},
        {"a file named -", {"--summary", "-"}, Mode::Summary, "-", ""},
        {"bytes that are not UTF-8 kept as they are", {"--export", "\xff.png", "a\xff.txt"}, Mode::Export, "a\xff.txt", "\xff.png"},
        {"help wins over the rest", {"--summary", "--help"}, Mode::Help, "", ""},
        {"short help", {"-h"}, Mode::Help, "", ""},
        {"version", {"--version"}, Mode::Version, "", ""},
    };
    for (const GrammarCase& c : cases) {
        SCOPED_TRACE(c.name);
        // ParseCommandLine only reads the strings; it opens no file, so "a.txt" need not exist.
        const CommandLine command = ParseCommandLine(c.arguments);
        EXPECT_EQ(command.error, "");
        EXPECT_EQ(command.mode, c.mode);
        EXPECT_EQ(command.file, c.file);
        EXPECT_EQ(command.out, c.out);
        EXPECT_EQ(command.format, c.format);
        // Compared as a whole PictureSize, so both width and height must match, e.g. {320, 200}
        // from "320x200".
        EXPECT_EQ(command.size, c.size);
        // Only the row named "a file followed in the window" expects follow to be true. Every
        // other row expects false, which also checks that --follow does not leak into other modes.
        EXPECT_EQ(command.follow, std::string(c.name).find("followed") != std::string::npos);
    }
}

// Each row is an argument list and the exact error text. These texts have no program-name prefix
// and no closing help line. The runs of the real program expect them as "quellbrook-statistics: "
// plus the text, with a full stop after those that lack one, plus a line pointing to --help.
TEST(CommandLineGrammar, SaysWhatIsWrong)
{
    // For a value-taking option, the next argument is a missing value only when it names a known
    // option, including "-h". Thus "--from --to" gives "--from needs a day". Anything else is
    // taken as the value and judged as one, even with a leading dash: "-300x200", or the unknown
    // "--sumary".
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--sumary", "a.txt"}, "Unknown option 'sumary'."},
        {{"-x", "a.txt"}, "Unknown option 'x'."},
        {{"--summary=yes", "a.txt"}, "Unexpected value after '--summary'."},
        {{"a.txt", "--export"}, "--export needs a picture file"},
        {{"--summary", "a.txt", "b.txt"}, "Only one file can be given"},
        {{"--summary"}, "A statistics file is needed"},
        {{"--export", "o.png"}, "A statistics file is needed"},
        {{"--summary", "--export", "o.png", "a.txt"}, "Only one of --summary, --totals, --export and --export-png can be given"},
        {{"--totals", "week", "--export", "o.png", "a.txt"}, "Only one of --summary, --totals, --export and --export-png can be given"},
        {{"--size", "10x10", "a.txt"}, "--size is for --export and --export-png only"},
        {{"--format", "png", "a.txt"}, "--format is for --export and --export-png only"},
        {{"--export-png", "x.jpg", "a.txt"}, "The picture's name must end in .png, .svg or .pdf, not \"x.jpg\""},
        {{"--export", "x", "a.txt"}, "The picture's name must end in .png, .svg or .pdf, not \"x\""},
        {{"--export", ".png", "a.txt"}, "The picture's name must end in .png, .svg or .pdf, not \".png\""},
        {{"--export", "", "a.txt"}, "The picture's name is empty"},
        {{"--export-png", "x.svg", "a.txt"}, "--export-png writes PNG only; --export writes SVG and PDF"},
        {{"--export-png", "-", "--format", "pdf", "a.txt"}, "--export-png writes PNG only; --export writes SVG and PDF"},
        {{"--export", "-", "--format", "jpg", "a.txt"}, "The format must be png, svg or pdf, not \"jpg\""},
        {{"--export", "o.svg", "--format", "pdf", "a.txt"}, "--format pdf does not match the name \"o.svg\""},
        {{"--export", "o.png", "--size", "12x", "a.txt"}, "The size must be WIDTHxHEIGHT, each from 1 to 16384, not \"12x\""},
        {{"--export", "o.png", "--size", "0x10", "a.txt"}, "The size must be WIDTHxHEIGHT, each from 1 to 16384, not \"0x10\""},
        {{"--export", "o.png", "--size", "16385x10", "a.txt"}, "The size must be WIDTHxHEIGHT, each from 1 to 16384, not \"16385x10\""},
        {{"--export", "o.png", "--size", "+12x10", "a.txt"}, "The size must be WIDTHxHEIGHT, each from 1 to 16384, not \"+12x10\""},
        {{"--export", "o.png", "--size", "wide", "a.txt"}, "The size must be WIDTHxHEIGHT, each from 1 to 16384, not \"wide\""},
        // A day argument names the form and the years it takes, and a date of that form that the
        // calendar does not have is said to be none.
        {{"--summary", "--to=yesterday", "a.txt"}, "--to takes a day as dd.mm.yyyy or yyyy-mm-dd of the years 1000 to 9999, not \"yesterday\""},
        {{"--summary", "--from", "01.01.0999", "a.txt"}, "--from takes a day as dd.mm.yyyy or yyyy-mm-dd of the years 1000 to 9999, not \"01.01.0999\""},
        {{"--summary", "--to", "0999-12-31", "a.txt"}, "--to takes a day as dd.mm.yyyy or yyyy-mm-dd of the years 1000 to 9999, not \"0999-12-31\""},
        {{"--summary", "--from", "1.1.10000", "a.txt"}, "--from takes a day as dd.mm.yyyy or yyyy-mm-dd of the years 1000 to 9999, not \"1.1.10000\""},
        {{"--summary", "--from", "2026-3-01", "a.txt"}, "--from takes a day as dd.mm.yyyy or yyyy-mm-dd of the years 1000 to 9999, not \"2026-3-01\""},
        {{"--summary", "--from", "01.03.2026 ", "a.txt"}, "--from takes a day as dd.mm.yyyy or yyyy-mm-dd of the years 1000 to 9999, not \"01.03.2026 \""},
        {{"--summary", "--from", "31.02.2026", "a.txt"}, "--from takes a day of the calendar, and 31.02.2026 is none"},
        {{"--summary", "--to", "2026-02-29", "a.txt"}, "--to takes a day of the calendar, and 2026-02-29 is none"},
        {{"--summary", "--to", "0.3.2026", "a.txt"}, "--to takes a day of the calendar, and 0.3.2026 is none"},
        {{"--summary", "--from", "01.13.2026", "a.txt"}, "--from takes a day of the calendar, and 01.13.2026 is none"},
        {{"--summary", "--from", "05.03.2026", "--to", "2026-03-01", "a.txt"}, "--from 05.03.2026 comes after --to 2026-03-01"},
        {{"--export", "o.png", "--from", "05.03.2026", "a.txt"}, "--from and --to are for --summary and --totals only"},
        {{"--to", "05.03.2026", "a.txt"}, "--from and --to are for --summary and --totals only"},
        // The totals take a kind of period, and --csv only goes with them.
        {{"--totals", "fortnight", "a.txt"}, "--totals takes week, month, quarter, year or weekday, not \"fortnight\""},
        {{"--totals=Month", "a.txt"}, "--totals takes week, month, quarter, year or weekday, not \"Month\""},
        {{"--totals", "a.txt"}, "--totals takes week, month, quarter, year or weekday, not \"a.txt\""},
        {{"a.txt", "--totals"}, "--totals needs week, month, quarter, year or weekday"},
        {{"--totals", "--csv", "a.txt"}, "--totals needs week, month, quarter, year or weekday"},
        {{"--totals", "year"}, "A statistics file is needed"},
        {{"--csv", "a.txt"}, "--csv is for --totals only"},
        {{"--summary", "--csv", "a.txt"}, "--csv is for --totals only"},
        {{"--totals", "year", "--csv=yes", "a.txt"}, "Unexpected value after '--csv'."},
        {{"--totals", "year", "--size", "10x10", "a.txt"}, "--size is for --export and --export-png only"},
        {{"--totals", "year", "--follow", "a.txt"}, "--follow is for the window only"},
        {{"--summary", "--x-labels", "dates", "a.txt"}, "--x-labels is for --export and --export-png only"},
        {{"--export", "o.png", "--x-labels=days", "a.txt"}, "--x-labels takes texts or dates, not \"days\""},
        {{"--summary", "--no-legend", "a.txt"}, "--no-legend is for --export and --export-png only"},
        {{"--export", "o.png", "--no-legend=yes", "a.txt"}, "Unexpected value after '--no-legend'."},
        {{"--summary", "--view", "month", "a.txt"}, "--view is for --export and --export-png only"},
        {{"--export", "o.png", "--view=months", "a.txt"}, "--view takes day, week, month, quarter, year or weekday, not \"months\""},
        {{"--export", "o.png", "a.txt", "--view"}, "--view needs day, week, month, quarter, year or weekday"},
        // A goal is a number for the summary and the picture; a negative one is a value, another option's name none.
        {{"--totals", "month", "--goal", "100", "a.txt"}, "--goal is for --summary, --export and --export-png only"},
        {{"--export", "o.png", "--goal", "сто", "a.txt"}, "--goal takes a number, as 150 or 127.5, not \"сто\""},
        {{"--export-png", "o.png", "--goal=1e400", "a.txt"}, "--goal takes a number, as 150 or 127.5, not \"1e400\""},
        {{"--summary", "--goal", "сто", "a.txt"}, "--goal takes a number, as 150 or 127.5, not \"сто\""},
        {{"--summary", "--goal=1e400", "a.txt"}, "--goal takes a number, as 150 or 127.5, not \"1e400\""},
        {{"--summary", "--goal=", "a.txt"}, "--goal takes a number, as 150 or 127.5, not \"\""},
        {{"--summary", "--goal", "-5x", "a.txt"}, "--goal takes a number, as 150 or 127.5, not \"-5x\""},
        {{"--summary", "a.txt", "--goal"}, "--goal needs a number"},
        {{"--summary", "--goal", "--from", "01.03.2026", "a.txt"}, "--goal needs a number"},
        {{"--summary", "--average", "7", "a.txt"}, "--average is for --export and --export-png only"},
        {{"--running-total", "a.txt"}, "--running-total is for --export and --export-png only"},
        {{"--export", "o.png", "--average", "14", "a.txt"}, "--average takes 7, 30 or 365, not \"14\""},
        {{"--export", "o.png", "--average=07", "a.txt"}, "--average takes 7, 30 or 365, not \"07\""},
        {{"--export", "o.png", "--average", "-7", "a.txt"}, "--average takes 7, 30 or 365, not \"-7\""},
        {{"--export", "o.png", "a.txt", "--average"}, "--average needs 7, 30 or 365"},
        {{"--export", "o.png", "--running-total=yes", "a.txt"}, "Unexpected value after '--running-total'."},
        {{"--export", "o.png", "--average", "30", "--view", "month", "a.txt"}, "--average draws in the view by days only, not with --view month"},
        {{"--export", "o.png", "--running-total", "--view=year", "a.txt"}, "--running-total draws in the view by days only, not with --view year"},
        {{"--export", "o.png", "--average", "30", "--running-total", "a.txt"},
         "--average and --running-total cannot be drawn together: a day's average is not on the running total's scale"},
        {{"--follow"}, "--follow needs a statistics file to follow"},
        {{"--summary", "--follow", "a.txt"}, "--follow is for the window only"},
        // An option's name where a value is due is a value left out, whichever option follows.
        {{"--summary", "s.txt", "--from", "--to", "01.03.2026"}, "--from needs a day"},
        {{"--summary", "s.txt", "--to", "--from=01.03.2026"}, "--to needs a day"},
        {{"--export", "--size", "300x200", "a.txt"}, "--export needs a picture file"},
        {{"--export-png", "-h", "a.txt"}, "--export-png needs a picture file"},
        {{"--export", "o.png", "--size", "--no-legend", "a.txt"}, "--size needs a size, WIDTHxHEIGHT"},
        {{"--export", "-", "--format", "--x-labels=dates", "a.txt"}, "--format needs png, svg or pdf"},
        {{"--export", "o.png", "--x-labels", "--summary", "a.txt"}, "--x-labels needs texts or dates"},
        // A value that only looks like an option is still taken as one, and judged as a value.
        {{"--export", "o.png", "--size", "-300x200", "a.txt"}, "The size must be WIDTHxHEIGHT, each from 1 to 16384, not \"-300x200\""},
        {{"--summary", "--from", "-1", "a.txt"}, "--from takes a day as dd.mm.yyyy or yyyy-mm-dd of the years 1000 to 9999, not \"-1\""},
        {{"--summary", "--to", "--sumary", "a.txt"}, "--to takes a day as dd.mm.yyyy or yyyy-mm-dd of the years 1000 to 9999, not \"--sumary\""},
    };
    for (const auto& [arguments, error] : cases) {
        SCOPED_TRACE(error);
        const CommandLine command = ParseCommandLine(arguments);
        // Compared exactly, so changing the wording or punctuation of any message in the parser
        // breaks this row.
        EXPECT_EQ(command.error, error);
        // A failed parse leaves the mode at Window. A caller must therefore check error before
        // acting on mode, or a wrong command line would open the window.
        EXPECT_EQ(command.mode, Mode::Window) << "a wrong command line does nothing";
    }
}

// --from and --to each accept dd.mm.yyyy, where day and month may have one digit, or yyyy-mm-dd.
// Both set daysLimited; an end not given keeps DayRange's default.
TEST(CommandLineGrammar, ADayRangeForTheSummary)
{
    const struct {
        const char* row;
        std::vector<std::string> arguments;
        // Expected range as day numbers. DayNumberOf returns an optional, dereferenced here
        // because every date in the table is a real calendar day.
        DayRange days;
    } cases[] = {
        {"both ends, either form", {"--summary", "--from", "2.3.2026", "--to=2026-03-09", "a.txt"},
         {*DayNumberOf({2026, 3, 2}), *DayNumberOf({2026, 3, 9})}},
        {"one day", {"--summary", "--from", "02.03.2026", "--to", "02.03.2026", "a.txt"},
         {*DayNumberOf({2026, 3, 2}), *DayNumberOf({2026, 3, 2})}},
        {"since a day", {"--summary", "--from", "02.03.2026", "a.txt"}, {*DayNumberOf({2026, 3, 2}), DayRange{}.to}},
        {"until a day", {"a.txt", "--to", "02.03.2026", "--summary"}, {DayRange{}.from, *DayNumberOf({2026, 3, 2})}},
        {"the first and the last year", {"--summary", "--from", "1.1.1000", "--to", "9999-12-31", "a.txt"},
         {*DayNumberOf({1000, 1, 1}), *DayNumberOf({9999, 12, 31})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const CommandLine command = ParseCommandLine(c.arguments);
        EXPECT_EQ(command.error, "");
        EXPECT_EQ(command.mode, Mode::Summary);
        // daysLimited tells a range that was given apart from the default one, even when the given
        // range reaches to 1.1.1000 or 31.12.9999.
        EXPECT_TRUE(command.daysLimited);
        EXPECT_EQ(command.days.from, c.days.from);
        EXPECT_EQ(command.days.to, c.days.to);
    }
    // Without --from or --to the range is not limited.
    EXPECT_FALSE(ParseCommandLine({"--summary", "a.txt"}).daysLimited);
}

// The period kind comes after --totals, either as the next argument or joined with "=". --csv may
// stand before or after --totals. --from or --to sets daysLimited for the totals as for the
// summary.
TEST(CommandLineGrammar, TotalsByAKindOfPeriod)
{
    const struct {
        std::vector<std::string> arguments;
        PeriodKind kind;
        bool csv;
        bool daysLimited;
    } cases[] = {
        {{"--totals", "week", "a.txt"}, PeriodKind::Week, false, false},
        {{"a.txt", "--totals=month"}, PeriodKind::Month, false, false},
        {{"--totals", "quarter", "--csv", "a.txt"}, PeriodKind::Quarter, true, false},
        {{"--csv", "--totals", "year", "a.txt"}, PeriodKind::Year, true, false},
        {{"--totals", "weekday", "a.txt", "--from", "2026-03-01"}, PeriodKind::Weekday, false, true},
        {{"--totals", "month", "--to", "1.3.2026", "--csv", "a.txt"}, PeriodKind::Month, true, true},
    };
    for (const auto& c : cases) {
        // The trace joins the first two arguments, e.g. "--totals week", or "a.txt --totals=month"
        // for the row that starts with the file.
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
        const CommandLine command = ParseCommandLine(c.arguments);
        EXPECT_EQ(command.error, "");
        EXPECT_EQ(command.mode, Mode::Totals);
        EXPECT_EQ(command.file, "a.txt");
        EXPECT_EQ(command.periodKind, c.kind);
        EXPECT_EQ(command.csv, c.csv);
        EXPECT_EQ(command.daysLimited, c.daysLimited);
    }
    // Both ends, each in a different form, are carried into the totals' range: 02.03.2026 and
    // 2026-04-09.
    const CommandLine limited = ParseCommandLine({"--totals", "month", "--from", "02.03.2026", "--to", "2026-04-09", "a.txt"});
    EXPECT_EQ(limited.days.from, *DayNumberOf({2026, 3, 2}));
    EXPECT_EQ(limited.days.to, *DayNumberOf({2026, 4, 9}));
    // csv defaults to false in a mode that is not totals.
    EXPECT_FALSE(ParseCommandLine({"--summary", "a.txt"}).csv);
}

TEST(CommandLineGrammar, ThePicturesBottomLabels)
{
    // Bottom labels default to texts; only the value "dates" sets xLabelsAreDates, whether given
    // as a separate argument or joined with "=".
    EXPECT_FALSE(ParseCommandLine({"--export", "o.png", "a.txt"}).xLabelsAreDates);
    EXPECT_FALSE(ParseCommandLine({"--export", "o.png", "--x-labels", "texts", "a.txt"}).xLabelsAreDates);
    EXPECT_TRUE(ParseCommandLine({"--export", "o.png", "--x-labels=dates", "a.txt"}).xLabelsAreDates);
    // Options that only suit a picture may come before --export-png, since their fit with the mode
    // is judged after all arguments are read.
    EXPECT_TRUE(ParseCommandLine({"--x-labels", "dates", "--export-png", "o.png", "a.txt"}).xLabelsAreDates);
    // The legend is drawn unless --no-legend is given.
    EXPECT_TRUE(ParseCommandLine({"--export", "o.png", "a.txt"}).legend);
    EXPECT_FALSE(ParseCommandLine({"--export", "o.png", "--no-legend", "a.txt"}).legend);
}

TEST(CommandLineGrammar, ThePicturesView)
{
    // The day view is the default and is stored as no view at all. "--view day" and no --view
    // therefore both give nullopt, and only the other five kinds set a PeriodKind.
    EXPECT_EQ(ParseCommandLine({"--export", "o.png", "a.txt"}).view, std::nullopt);
    EXPECT_EQ(ParseCommandLine({"--export", "o.png", "--view", "day", "a.txt"}).view, std::nullopt);
    const std::pair<const char*, PeriodKind> views[] = {{"week", PeriodKind::Week}, {"month", PeriodKind::Month},
                                                       {"quarter", PeriodKind::Quarter}, {"year", PeriodKind::Year},
                                                       {"weekday", PeriodKind::Weekday}};
    // Each view name maps to the PeriodKind of the same name, given here in the joined "--view="
    // form with --export-png.
    for (const auto& [name, kind] : views)
        EXPECT_EQ(ParseCommandLine({"--export-png", "o.png", std::string("--view=") + name, "a.txt"}).view, kind) << name;
}

// The goal is stored as the text given, not as a number. "-5" is a value, not an option, and
// "127,5" passes the parser. Whether a comma is a valid separator is decided later by the regional
// settings: the program runs reject "1,5" under the C locale.
TEST(CommandLineGrammar, TheGoalIsKeptAsGiven)
{
    EXPECT_EQ(ParseCommandLine({"--export", "o.png", "--goal", "-5", "a.txt"}).goal, "-5");
    EXPECT_EQ(ParseCommandLine({"--export-png", "o.png", "a.txt", "--goal=127,5"}).goal, "127,5");
    // No --goal leaves goal empty (nullopt), which is distinct from any text.
    EXPECT_EQ(ParseCommandLine({"--summary", "a.txt"}).goal, std::nullopt);
    EXPECT_EQ(ParseCommandLine({"--summary", "--goal", "-5", "a.txt"}).goal, "-5");
    EXPECT_EQ(ParseCommandLine({"--goal=127,5", "--summary", "a.txt"}).goal, "127,5");
    // A value-taking option after --goal does not disturb it; "127.5" stays the goal.
    EXPECT_EQ(ParseCommandLine({"--summary", "a.txt", "--goal", "127.5", "--from", "01.03.2026"}).goal, "127.5");
}

TEST(CommandLineGrammar, ThePicturesTrendLines)
{
    // averageDays 0 means no average line; only 7, 30 or 365 set it.
    const CommandLine plain = ParseCommandLine({"--export", "o.png", "a.txt"});
    EXPECT_EQ(plain.averageDays, 0);
    EXPECT_FALSE(plain.runningTotal);
    for (const int days : {7, 30, 365})
        EXPECT_EQ(ParseCommandLine({"--export", "o.png", "--average", std::to_string(days), "a.txt"}).averageDays, days);
    // An explicit "--view day" is the day view, so --average is allowed with it. The other views
    // make it a wrong command line.
    EXPECT_EQ(ParseCommandLine({"--export-png=o.png", "--average=365", "--view", "day", "a.txt"}).averageDays, 365);
    // --running-total works with --export to an SVG name as well as with PNG.
    EXPECT_TRUE(ParseCommandLine({"--running-total", "--export", "o.svg", "a.txt"}).runningTotal);
}

TEST(CommandLineGrammar, HelpNamesEveryOption)
{
    // The program name is passed in, so the help text names whatever name it is given.
    const std::string help = CommandLineHelp("quellbrook-statistics");
    // Each string, with its placeholder, must appear somewhere in the help text. Renaming an
    // option or its placeholder in the help must be matched here.
    for (const char* option : {"--summary", "--export <OUT>", "--export-png <OUT.png>", "--format <png|svg|pdf>",
                               "--size <WxH>", "--from <DAY>, --to <DAY>", "--totals <week|month|quarter|year|weekday>", "--csv",
                               "--x-labels <texts|dates>", "--no-legend", "--view <VIEW>", "--average <7|30|365>",
                               "--running-total", "--goal <VALUE>", "--help", "--version", "[FILE]"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
