#include "app/BatchModes.h"

#include "app/RegionalDecimal.h"
#include "logic/Goal.h"
#include "logic/PeriodTable.h"
#include "logic/NumberFormat.h"
#include "logic/StatisticsLoad.h"
#include "logic/Windows1251.h"
#include "output/OutputFile.h"

#include <array>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace {

void PrintLine(std::FILE* stream, const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
}

// The length of the valid UTF-8 sequence at the start of `bytes`, 0 where none starts there.
std::size_t ValidSequenceLength(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Takes the user's locale for the C library, every category from the environment, as Qt's
// application object took it when the command loaded Qt: the system's texts (the reason a file
// cannot be opened) are in the user's language.
void TakeTheUsersLocale()
{
    std::setlocale(LC_ALL, "");
}

}  // namespace

std::string EscapeControlCharacters(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (c == '\r') {
            escaped += "\\r";
        } else {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            escaped += code;
        }
    }
    return escaped;
}

std::string AsValidUtf8(std::string_view bytes)
{
    // A byte order mark that opens the text is dropped.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = ValidSequenceLength(bytes);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            bytes.remove_prefix(1);
        } else {
            text.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        }
    }
    return text;
}

namespace {

// The error report's text of a failure text in UTF-8: a full stop is added when the text ends in a
// character above it.
std::string WithClosingFullStop(std::string text)
{
    // Any byte of a character beyond ASCII is at least 0x80, so the last byte tells.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

}  // namespace

std::string FailureLine(const char* what)
{
    // The escaped line is read as UTF-8 once more, as Qt read it back: a byte order mark that now
    // opens it goes too.
    return AsValidUtf8(EscapeControlCharacters(WithClosingFullStop(AsValidUtf8(what))));
}

std::string UsageErrorLines(const std::string& error)
{
    return "quellbrook-statistics: " + WithClosingFullStop(AsValidUtf8(EscapeControlCharacters(error)))
           + "\nTry 'quellbrook-statistics --help' for more.";
}

int ReportFailure(const std::exception& failure)
{
    PrintLine(stderr, FailureLine(failure.what()));
    return ExitFailure;
}

int ReportClosedStandardOutput(const char* whatFailed)
{
    // The system's reason in the user's language, as every other failure of the run gives it.
    TakeTheUsersLocale();
    return ReportFailure(std::runtime_error(std::string(whatFailed) + ". " + std::strerror(EBADF)));
}

int ReportUsageError(const std::string& error)
{
    PrintLine(stderr, UsageErrorLines(error));
    return ExitUsage;
}

void ThrowNotEnoughMemory(const std::string& forWhat)
{
    throw std::runtime_error("Not enough memory for " + forWhat);
}

std::string StatisticsFileText(const std::string& file)
{
    return "the statistics file \"" + ShownPath(file).string() + "\"";
}

int RunSummary(const CommandLine& command)
{
    TakeTheUsersLocale();
    try {
        const char decimalSeparator = RegionalDecimalSeparator();
        std::optional<double> goal;
        if (command.goal) {
            // The command line took it with either separator; where the regional one is a full
            // stop, a comma is none.
            goal = ReadGoal(*command.goal, decimalSeparator);
            if (!goal)
                return ReportUsageError(NoGoalMessage(*command.goal));
        }
        LoadOutcome outcome;
        try {
            const std::optional<DayRange> days = command.daysLimited ? std::optional(command.days) : std::nullopt;
            outcome = SummariseStatisticsFile(command.file, decimalSeparator, days, goal);
        } catch (const std::bad_alloc&) {
            ThrowNotEnoughMemory(StatisticsFileText(command.file));
        }
        const SummaryLines& texts = outcome.texts;
        std::string out;
        for (const std::string* text : {&texts.average, &texts.total, &texts.days})
            out += Windows1251ToUtf8(*text) + '\n';
        // The days that reached the goal, of the days as the summary counts them, after the three lines.
        if (goal)
            out += "Не ниже цели: " + GoalShareText(outcome.atOrAboveGoal, static_cast<std::size_t>(outcome.summary.Days)) + '\n';
        std::fwrite(out.data(), 1, out.size(), stdout);
        if (std::fflush(stdout) != 0)
            throw std::runtime_error(std::string(SummaryOutputFailure) + ". " + std::strerror(errno));
    } catch (const std::exception& e) {
        return ReportFailure(e);
    }
    return 0;
}



std::string LinesWithoutDayText(std::size_t lines)
{
    return lines == 1 ? "1 line has no day and is in no period"
                      : std::to_string(lines) + " lines have no day and are in no period";
}

namespace {

// The totals of the lines of `file` whose day is in `days`, as --summary --from --to takes them; the
// lines without a day are kept, to be counted apart.
PeriodTotals TotalsWithin(const ReducedFile& file, DayRange days, PeriodKind kind)
{
    std::vector<double> figures;
    std::vector<DayNumber> lineDays;
    for (std::size_t i = 0; i < file.days.size(); ++i) {
        const DayNumber day = file.days[i];
        if (day == NoDay || (day >= days.from && day <= days.to)) {
            figures.push_back(file.figures[i]);
            lineDays.push_back(day);
        }
    }
    return TotalsByPeriod(figures, lineDays, kind);
}

}  // namespace

int RunTotals(const CommandLine& command)
{
    TakeTheUsersLocale();
    try {
        const char decimalSeparator = RegionalDecimalSeparator();
        PeriodTotals totals;
        try {
            // The one load of the file, as the window's: one version of a file that a writer changes.
            const ReducedFile file = LoadReducedFile(command.file, decimalSeparator, 0, LineDays::Read);
            totals = command.daysLimited
                         ? TotalsWithin(file, command.days, command.periodKind)
                         : TotalsByPeriod(std::span(file.figures.data(), file.figures.size()),
                                          std::span(file.days.data(), file.days.size()), command.periodKind);
        } catch (const std::bad_alloc&) {
            ThrowNotEnoughMemory(StatisticsFileText(command.file));
        }
        // No line at all, or none in the days asked for: the report of a load that left no line,
        // as --summary gives it.
        if (totals.periods.empty() && totals.linesWithoutDay == 0)
            Summarise(0, 0);
        if (totals.periods.empty())
            throw std::runtime_error(LinesWithoutDayText(totals.linesWithoutDay));
        const std::string out = command.csv ? TotalsCsv(totals) : TotalsLines(totals, decimalSeparator);
        std::fwrite(out.data(), 1, out.size(), stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            throw std::runtime_error(std::string(SummaryOutputFailure) + ". " + std::strerror(errno));
        if (totals.linesWithoutDay > 0)
            PrintLine(stderr, FailureLine(LinesWithoutDayText(totals.linesWithoutDay).c_str()));
    } catch (const std::exception& e) {
        return ReportFailure(e);
    }
    return 0;
}
