#include "logic/DayOfLine.h"
#include "logic/Figures.h"
#include "logic/RecordRule.h"
#include "logic/StatisticsFile.h"
#include "logic/StatisticsLoad.h"
#include "logic/Windows1251.h"
#include "logic/WorkingLines.h"
#include "tests/support/ReferenceLoad.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <limits>
#include <string>
#include <vector>

namespace {

// Everything a load leaves behind: the working lines and the text they lie in, every point (the
// figure's bits and its figure text) and the summary texts or the error.
struct LoadOutcome {
    std::vector<std::string> lines;
    std::string text;
    std::vector<std::pair<std::uint64_t, std::string>> points;
    std::string summary;

    bool operator==(const LoadOutcome&) const = default;
};

void SetSummary(LoadOutcome& outcome, const std::function<SummaryLines()>& finish)
{
    try {
        const SummaryLines texts = finish();
        outcome.summary = texts.average + "|" + texts.total + "|" + texts.days;
    } catch (const StatisticsError& e) {
        outcome.summary = std::string("error: ") + e.what();
    }
}

// The plain line-by-line rule, one line after the other on one thread: the file's working lines,
// each reduced in place in a copy of the text, its figure read and, if it reads, a point and an
// addition to the running total; then the blank lines removed and the summary.
LoadOutcome LineByLine(const std::filesystem::path& file, char separator)
{
    LoadOutcome outcome;
    const WorkingLines original = LoadWorkingLines(file);
    outcome.text = original.text();
    std::string reducedLines;
    double runningTotal = 0;
    for (std::size_t i = 0; i < original.count(); ++i) {
        const auto offset = static_cast<std::size_t>(original.line(i).data() - original.text().data());
        const ReducedSpan reduced = ReduceRecordLineInPlace(outcome.text.data() + offset, original.line(i).size(), separator);
        const std::string figureText = outcome.text.substr(offset + reduced.offset, reduced.length);
        if (const std::optional<double> figure = ReadFigure(figureText, separator)) {
            outcome.points.emplace_back(std::bit_cast<std::uint64_t>(*figure), figureText);
            runningTotal = AddFigure(runningTotal, *figure);
        }
        reducedLines += figureText + "\n";
    }
    WorkingLines lines = WorkingLines::fromText(reducedLines);
    RemoveBlankLines(lines);
    for (std::size_t i = 0; i < lines.count(); ++i)
        outcome.lines.emplace_back(lines.line(i));
    SetSummary(outcome, [&] { return SummaryTexts(Summarise(runningTotal, lines), separator); });
    return outcome;
}

LoadOutcome Whole(const std::filesystem::path& file, char separator, std::size_t chunkBytes)
{
    LoadOutcome outcome;
    const ReducedFile reduced = LoadReducedFile(file, separator, chunkBytes);
    for (std::size_t i = 0; i < reduced.lines.count(); ++i) {
        outcome.lines.emplace_back(reduced.lines.line(i));
        if (const std::optional<double> figure = reduced.figure(i))
            outcome.points.emplace_back(std::bit_cast<std::uint64_t>(*figure), reduced.lines.line(i));
    }
    outcome.text = reduced.lines.text();
    SetSummary(outcome, [&] { return FinishLoad(reduced.lines, reduced.figures, separator).texts; });
    return outcome;
}

// The summary alone, read in windows of `windowBytes` and chunks of `chunkBytes`, as the summary
// texts or the error.
std::string WindowedSummary(const std::filesystem::path& file, char separator, std::size_t windowBytes,
                            std::size_t chunkBytes, std::optional<DayRange> days = std::nullopt)
{
    LoadOutcome outcome;
    SetSummary(outcome, [&] { return SummariseStatisticsFile(file, separator, days, std::nullopt, windowBytes, chunkBytes).texts; });
    return outcome.summary;
}

// Windows of a byte and a few, which end inside breaks, CR LF pairs and lines, and inside a line of
// more than MaxLineLength bytes; and the summary's own.
constexpr std::size_t Windows[] = {1, 2, 5, 64, 4097, SummaryWindowBytes};

// Before the closing step: every line of the file by the line rules, reduced by the record rule,
// but for the blank ones, and its figure's bits (NaN's for none).
std::vector<std::pair<std::string, std::uint64_t>> ReducedLinesOf(const ReducedFile& reduced)
{
    std::vector<std::pair<std::string, std::uint64_t>> out;
    for (std::size_t i = 0; i < reduced.lines.count(); ++i)
        out.emplace_back(reduced.lines.line(i), std::bit_cast<std::uint64_t>(reduced.figures[i]));
    return out;
}

std::vector<std::pair<std::string, std::uint64_t>> ReducedOneByOne(const std::filesystem::path& file, char separator)
{
    std::vector<std::pair<std::string, std::uint64_t>> out;
    const WorkingLines lines = LoadWorkingLines(file);
    for (std::size_t i = 0; i < lines.count(); ++i) {
        const std::string figureText = ReduceRecordLine(lines.line(i), separator);
        if (figureText.empty())
            continue;  // Blank: a whole load leaves it out.
        const std::optional<double> figure = ReadFigure(figureText, separator);
        out.emplace_back(figureText, std::bit_cast<std::uint64_t>(figure ? *figure : std::numeric_limits<double>::quiet_NaN()));
    }
    return out;
}

// The day of every line the load keeps, read from the line as the file holds it, one by one.
std::vector<DayNumber> DaysOneByOne(const std::filesystem::path& file, char separator)
{
    std::vector<DayNumber> days;
    const WorkingLines lines = LoadWorkingLines(file);
    for (std::size_t i = 0; i < lines.count(); ++i) {
        if (!ReduceRecordLine(lines.line(i), separator).empty())
            days.push_back(DayOfLine(lines.line(i)).value_or(NoDay));
    }
    return days;
}

std::vector<DayNumber> DaysOf(const ReducedFile& reduced)
{
    return {reduced.days.begin(), reduced.days.end()};
}

// Chunk sizes: the whole file in one chunk, and chunks of a few bytes, which part inside breaks,
// inside CR LF pairs and inside lines.
constexpr std::size_t OneChunk = std::numeric_limits<std::size_t>::max();
constexpr std::size_t TinyChunks[] = {1, 2, 3, 7, 64};

// `first` and `second` padded to the same length, so the text's middle, where two chunks of half
// the text part, falls exactly between them.
std::string AroundTheMiddle(std::string first, std::string second)
{
    const std::string filler = "$12345678901234567890 1.5\r\n";
    while (first.size() < second.size())
        first.insert(0, filler.substr(0, std::min(filler.size(), second.size() - first.size())));
    while (second.size() < first.size())
        second += std::string(1, 'x');
    return first + second;
}

TEST(WholeLoad, ChunksLeaveWhatTheLineByLineRuleLeavesWhereverTheyPart)
{
    const std::string record = "$12345678901234567890 ";
    const std::string longLine = record + std::string(3000, '7') + std::string(3000, '8') + ".25";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"cr_lf_straddles_the_middle", AroundTheMiddle(record + "12.5\r", "\n" + record + "7\r\n")},
        {"lone_cr_before_the_middle", AroundTheMiddle(record + "12.5\r", record + "7\n")},
        {"empty_line_starts_at_the_middle", AroundTheMiddle(record + "3\n", "\n" + record + "4\n")},
        {"line_starts_at_the_middle", AroundTheMiddle(record + "3\n", record + "4\r\n")},
        {"nul_in_the_second_half", AroundTheMiddle(record + "1\n" + record + "2\n", record + "3\n" + std::string(1, '\0') + record + "9\n")},
        {"nul_in_the_first_half", AroundTheMiddle(record + "1\n" + std::string(1, '\0') + record + "2\n", record + "3\n")},
        {"nul_right_after_the_middle", AroundTheMiddle(record + "1\n" + record + "2", std::string(1, '\0') + "\n" + record + "3\n")},
        {"long_line_across_the_middle", AroundTheMiddle(record + "1\n" + longLine.substr(0, 3000), longLine.substr(3000) + "\r\n" + record + "2")},
        {"no_line_break_at_all", AroundTheMiddle("$" + std::string(40, ' '), std::string(30, ' ') + "42.5")},
        {"cr_at_the_very_end", AroundTheMiddle(record + "1\n", record + "2\r")},
        {"only_line_breaks", std::string(64, '\n')},
        {"blank_and_unreadable_lines", AroundTheMiddle(record + "\r\n" + record + "word\n", "\r\n" + record + "-1e400\n" + record + "2,5\n")},
        {"one_byte", "\n"},
        {"empty", ""},
    };
    TemporaryDirectory directory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = directory.write(std::string(c.name) + ".txt", c.text);
        std::vector<std::size_t> chunkSizes = {OneChunk, 0, std::max<std::size_t>(1, c.text.size() / 2)};
        chunkSizes.insert(chunkSizes.end(), std::begin(TinyChunks), std::end(TinyChunks));
        for (const char separator : {'.', ','}) {
            const LoadOutcome lineByLine = LineByLine(file, separator);
            const auto oneByOne = ReducedOneByOne(file, separator);
            const auto daysOneByOne = DaysOneByOne(file, separator);
            for (const std::size_t chunkBytes : chunkSizes) {
                SCOPED_TRACE(chunkBytes);
                EXPECT_EQ(Whole(file, separator, chunkBytes), lineByLine);
                EXPECT_EQ(ReducedLinesOf(LoadReducedFile(file, separator, chunkBytes)), oneByOne);
                const ReducedFile withDays = LoadReducedFile(file, separator, chunkBytes, LineDays::Read);
                EXPECT_EQ(ReducedLinesOf(withDays), oneByOne);
                EXPECT_EQ(DaysOf(withDays), daysOneByOne);
                // Each piece reads on to the end of its last line, a window at a time: one-byte
                // windows over pieces of a byte or two would read a long line once for each byte.
                for (const std::size_t window : Windows) {
                    if (window >= 64 || chunkBytes >= 64) {
                        EXPECT_EQ(WindowedSummary(file, separator, window, chunkBytes), lineByLine.summary) << "window " << window;
                    }
                }
            }
        }
    }
}

// A file of many varied lines, in chunks that part where they fall: hundreds of chunks at the
// smallest size, each with lines of every kind of break, with and without a figure.
TEST(WholeLoad, ManyVariedLinesGiveTheSameLinesPointsAndSummaryInChunks)
{
    std::string text;
    const char* const breaks[] = {"\r\n", "\n", "\r", "\r\n\r\n"};
    for (std::size_t i = 0; text.size() <= 64 * 1024; ++i) {
        text += "2026-01-" + std::to_string(i % 28 + 1) + " day $12345678901234567890 ";
        text += i % 97 == 0 ? std::string("no figure") : std::to_string(i * 37 % 100003) + "." + std::to_string(i % 100);
        text += breaks[i % 4];
    }
    TemporaryDirectory directory;
    const auto file = directory.write("varied.txt", text);
    const LoadOutcome lineByLine = LineByLine(file, '.');
    ASSERT_GT(lineByLine.points.size(), 1000u);
    // Every line's day as the line had it before the record rule dropped it, where it has one.
    const std::vector<DayNumber> days = DaysOneByOne(file, '.');
    ASSERT_EQ(days.size(), lineByLine.lines.size());
    ASSERT_NE(std::count(days.begin(), days.end(), NoDay), 0);
    ASSERT_NE(std::find(days.begin(), days.end(), *ParseDay("2026-01-28")), days.end());
    for (const std::size_t chunkBytes : {text.size() / 2, std::size_t(4097), std::size_t(257), OneChunk, std::size_t(0)}) {
        SCOPED_TRACE(chunkBytes);
        EXPECT_EQ(Whole(file, '.', chunkBytes), lineByLine);
        EXPECT_EQ(DaysOf(LoadReducedFile(file, '.', chunkBytes, LineDays::Read)), days);
        for (const std::size_t window : {std::size_t(3), std::size_t(1000), SummaryWindowBytes})
            EXPECT_EQ(WindowedSummary(file, '.', window, chunkBytes), lineByLine.summary) << "window " << window;
    }
}

TEST(WholeLoad, AFileThatCannotBeReadLeavesTheLinesAsTheyWere)
{
    WorkingLines lines = WorkingLines::fromText("kept\n");
    TemporaryDirectory directory;
    for (const std::size_t chunkBytes : {OneChunk, std::size_t(1)}) {
        EXPECT_THROW(lines = LoadReducedFile(directory.path() / "missing.txt", '.', chunkBytes).lines, StatisticsError);
        EXPECT_THROW(lines = LoadReducedFile(directory.path(), '.', chunkBytes).lines, StatisticsError);
        EXPECT_THROW(SummariseStatisticsFile(directory.path() / "missing.txt", '.', std::nullopt, std::nullopt, 64, chunkBytes), StatisticsError);
        EXPECT_THROW(SummariseStatisticsFile(directory.path(), '.', std::nullopt, std::nullopt, 64, chunkBytes), StatisticsError);
        ASSERT_EQ(lines.count(), 1u);
        EXPECT_EQ(lines.line(0), "kept");
    }
}

// A file a writer appends to while it is loaded is loaded as it stood when opened; the line the
// writer was in the middle of then is left out, since the rest of it is on its way.
TEST(WholeLoad, AFileThatGrowsWhileLoadedIsLoadedAsItStoodButForAnUnfinishedLine)
{
    struct Case {
        const char* name;
        std::string atOpen;
        std::string appended;
        std::vector<std::string> lines;
    };
    // Each line keeps its last figure text under the record rule.
    const std::string d = "$12345678901234567890 ";
    const Case cases[] = {
        {"unchanged_keeps_a_last_line_without_a_break", d + "1\n" + d + "2", "", {"1", "2"}},
        {"whole_lines_then_more", d + "1\n" + d + "2\r\n", d + "3\n", {"1", "2"}},
        {"unfinished_line_left_out", d + "1\n" + d + "2\n" + d + "3", "4\n", {"1", "2"}},
        {"lone_cr_ends_a_line_whose_lf_is_on_its_way", d + "1\r\n" + d + "2\r", "\n", {"1", "2"}},
        {"only_an_unfinished_line", d + "12", "3\n", {}},
        {"a_nul_ends_the_text_before_the_unfinished_line", d + "1\n" + d + "2" + std::string(1, '\0') + "3", "4\n", {"1", "2"}},
    };
    TemporaryDirectory directory;
    for (const Case& c : cases) {
        for (const std::size_t chunkBytes : {OneChunk, std::size_t(1), std::size_t(3)}) {
            SCOPED_TRACE(std::string(c.name) + " in chunks of " + std::to_string(chunkBytes));
            const auto path = directory.write("growing.txt", c.atOpen);
            const StatisticsFile file(path);
            {
                std::ofstream writer(path, std::ios::binary | std::ios::app);
                writer << c.appended;
            }
            const ReducedFile reduced = LoadReducedFile(file, '.', chunkBytes);
            std::vector<std::string> lines;
            for (std::size_t i = 0; i < reduced.lines.count(); ++i)
                lines.emplace_back(reduced.lines.line(i));
            EXPECT_EQ(lines, c.lines);
            // The summary alone reads it the same.
            LoadOutcome whole;
            SetSummary(whole, [&] { return FinishLoad(reduced.lines, reduced.figures, '.').texts; });
            for (const std::size_t window : {std::size_t(2), std::size_t(64)}) {
                LoadOutcome alone;
                SetSummary(alone, [&] { return SummariseStatisticsFile(file, '.', std::nullopt, std::nullopt, window, chunkBytes).texts; });
                EXPECT_EQ(alone.summary, whole.summary) << "window " << window;
            }
        }
    }
}

// A file that became shorter while it was loaded is read again as it now stands: what was read of
// it is no longer there.
TEST(WholeLoad, AFileThatShrinksWhileLoadedIsReadAgainAsItNowStands)
{
    TemporaryDirectory directory;
    const std::string line = "01.03.2026 $ earned on this day: 1\n";
    const auto path = directory.write("shrinking.txt", line + line + line);
    const StatisticsFile file(path);
    std::filesystem::resize_file(path, line.size());
    const ReducedFile reduced = LoadReducedFile(file, '.');
    ASSERT_EQ(reduced.lines.count(), 1u);
    EXPECT_EQ(reduced.lines.line(0), "1");
    EXPECT_EQ(SummariseStatisticsFile(file, '.').summary.Total, 1.0);
    EXPECT_EQ(SummariseStatisticsFile(file, '.', std::nullopt, std::nullopt, 2, 1).summary.Total, 1.0);
}

// The record rule leaves each line its figure text, whose figure is read and kept with it; a line
// the rule leaves empty is no day.
TEST(WholeLoad, ReducesEveryLineKeepsItsFigureAndLeavesOutTheBlankOnes)
{
    TemporaryDirectory directory;
    const auto file = directory.write("record.txt", Utf8ToWindows1251("01.02 $12345678901234567890 12.50 $ \r\nshort\r\n"
                                                                      "$12345678901234567890 слово\n$12345678901234567890 7\n"));
    const ReducedFile reduced = LoadReducedFile(file, ',');
    ASSERT_EQ(reduced.lines.count(), 3u);
    EXPECT_EQ(reduced.lines.line(0), "12,50");
    EXPECT_EQ(reduced.figure(0), 12.5);
    EXPECT_EQ(reduced.lines.line(1), Utf8ToWindows1251("слово"));
    EXPECT_EQ(reduced.figure(1), std::nullopt);
    EXPECT_EQ(reduced.lines.line(2), "7");
    EXPECT_EQ(reduced.figure(2), 7.0);
    EXPECT_EQ(FinishLoad(reduced.lines, reduced.figures, ',').summary.Total, 19.5);
}

// The reduced lines, their figures' bits and the summary (or its error) of a load.
std::pair<std::vector<std::pair<std::string, std::uint64_t>>, std::string> Summed(const ReducedFile& reduced, char separator)
{
    LoadOutcome outcome;
    SetSummary(outcome, [&] { return FinishLoad(reduced.lines, reduced.figures, separator).texts; });
    return {ReducedLinesOf(reduced), outcome.summary};
}

TEST(WholeLoad, ARangeOfDaysLoadsAsAFileOfJustThoseLines)
{
    // Days of March 2026 and a few around it, in any order, some unreal, some lines without a day
    // or with one only after the dropped part; line ends of both kinds.
    std::mt19937 random(20260302);
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        const int kind = static_cast<int>(random() % 10);
        const int day = 1 + static_cast<int>(random() % 33);
        const int month = 2 + static_cast<int>(random() % 3);
        const std::string figure = std::to_string(random() % 100000) + "." + std::to_string(random() % 100);
        char date[16];
        std::snprintf(date, sizeof date, kind == 1 ? "2026-%02d-%02d" : "%02d.%02d.2026", kind == 1 ? month : day,
                      kind == 1 ? day : month);
        if (kind == 0)
            text += "\xC8\xF2\xEE\xE3 $ USD, for the month: " + figure;
        else if (kind == 2)
            text += "";
        else if (kind == 3)
            text += "earned $ USD, total for the day: " + figure + " " + date;
        else
            text += std::string(date) + " \xC7\xE0\xF0\xE0\xE1\xEE\xF2\xEE\xEA $ USD, total for the day: " + figure;
        text += random() % 2 ? "\r\n" : "\n";
    }
    TemporaryDirectory directory;
    const std::filesystem::path file = directory.write("days.txt", text);
    const WorkingLines lines = LoadWorkingLines(file);
    for (int round = 0; round < 40; ++round) {
        DayRange days{*DayNumberOf({2026, 2, 1}) + static_cast<int>(random() % 90), 0};
        days.to = days.from + static_cast<int>(random() % 40) - 3;
        if (round == 0)
            days = DayRange{};
        SCOPED_TRACE(std::to_string(days.from) + ".." + std::to_string(days.to));
        std::string kept;
        for (std::size_t i = 0; i < lines.count(); ++i) {
            const std::optional<DayNumber> day = DayOfLine(lines.line(i));
            if (day && *day >= days.from && *day <= days.to)
                kept += std::string(lines.line(i)) + "\n";
        }
        const auto expected = Summed(LoadReducedFile(directory.write("kept.txt", kept), ','), ',');
        EXPECT_EQ(Summed(LoadReducedFileWithin(file, days, ','), ','), expected);
        EXPECT_EQ(Summed(LoadReducedFileWithin(file, days, ',', 257), ','), expected) << "in chunks";
        for (const std::size_t chunkBytes : {std::size_t(0), std::size_t(257)})
            EXPECT_EQ(WindowedSummary(file, ',', 100, chunkBytes, days), expected.second) << "the summary alone, in chunks of " << chunkBytes;
    }
}

}  // namespace
