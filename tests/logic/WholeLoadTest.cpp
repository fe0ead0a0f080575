/*
 * Checks that loading a whole file gives the same result on one thread and on two as the load
 * driven step by step. It also checks that LoadReducedFile leaves exactly what reducing each line
 * on its own gives. Outcome gathers a load's lines, text, points and summary into one comparable
 * value, catching StatisticsError into the summary so a failing load still compares. Cases put the
 * middle of the text on a line break, a CR LF pair, a NUL or inside a long line. A last test
 * checks that a failed load leaves the caller's lines untouched.
 */
#include "logic/Figures.h"
#include "logic/StatisticsLoad.h"
#include "logic/WorkingLines.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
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

    // Compares all four members, so a difference in any line, in the text, in a point's bits or in
    // the summary fails the case.
    bool operator==(const LoadOutcome&) const = default;
};

template<typename Load>
LoadOutcome Outcome(Load&& load)
{
    LoadOutcome outcome;
    WorkingLines lines;
    // Points keep the figure's bits, not the double, because == on doubles would find NaN unequal
    // to itself and 0.0 equal to -0.0.
    const auto onPoint = [&](double figure, std::string_view figureText) {
        outcome.points.emplace_back(std::bit_cast<std::uint64_t>(figure), figureText);
    };
    try {
        const SummaryLines texts = load(lines, onPoint).texts;
        outcome.summary = texts.average + "|" + texts.total + "|" + texts.days;
    } catch (const StatisticsError& e) {
        outcome.summary = std::string("error: ") + e.what();
    }
    // Read after the try, so a load that throws still records whatever it left in lines.
    for (std::size_t i = 0; i < lines.count(); ++i)
        outcome.lines.emplace_back(lines.line(i));
    outcome.text = lines.text();
    return outcome;
}

// The window's steps, one line at a time.
LoadOutcome StepByStep(const std::filesystem::path& file, char separator)
{
    // StatisticsLoad is built on the lines and the file, then RunWholeLoad drives it; this is the
    // reference the whole loads are held to.
    return Outcome([&](WorkingLines& lines, auto& onPoint) {
        StatisticsLoad load(lines, file, separator);
        return RunWholeLoad(load, onPoint);
    });
}

LoadOutcome Whole(const std::filesystem::path& file, char separator, std::size_t twoThreadsFrom)
{
    return Outcome([&](WorkingLines& lines, auto& onPoint) {
        return RunWholeLoadOfFile(lines, file, separator, onPoint, twoThreadsFrom);
    });
}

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
        // A line without a figure is stored as quiet NaN's bits, so this matches ReducedLinesOf
        // only if the load stores that same NaN.
        out.emplace_back(figureText, std::bit_cast<std::uint64_t>(figure ? *figure : std::numeric_limits<double>::quiet_NaN()));
    }
    return out;
}

// Passed as twoThreadsFrom: by the test names, the largest size_t keeps a load on one thread and 0
// splits it across two.
constexpr std::size_t OneThread = std::numeric_limits<std::size_t>::max();
constexpr std::size_t TwoThreads = 0;

// `first` and `second` padded to the same length, so the text's middle, where the two threads part,
// falls exactly between them.
std::string AroundTheMiddle(std::string first, std::string second)
{
    const std::string filler = "$12345678901234567890 1.5\r\n";
    while (first.size() < second.size())
        first.insert(0, filler.substr(0, std::min(filler.size(), second.size() - first.size())));
    while (second.size() < first.size())
        second += std::string(1, 'x');
    return first + second;
}

TEST(WholeLoad, TwoThreadsLeaveWhatTheStepsLeaveWhereverTheMiddleFalls)
{
    // A '$' and twenty digits, then a space, so the record rule drops exactly up to the figure
    // that follows.
    const std::string record = "$12345678901234567890 ";
    // Over 6000 bytes long; one case cuts it at 3000 so that the middle falls inside it.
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
        // Every case is loaded with both separators, since the separator decides which figure
        // texts read.
        for (const char separator : {'.', ','}) {
            const LoadOutcome steps = StepByStep(file, separator);
            EXPECT_EQ(Whole(file, separator, OneThread), steps);
            EXPECT_EQ(Whole(file, separator, TwoThreads), steps);
            const auto oneByOne = ReducedOneByOne(file, separator);
            EXPECT_EQ(ReducedLinesOf(LoadReducedFile(file, separator, OneThread)), oneByOne);
            EXPECT_EQ(ReducedLinesOf(LoadReducedFile(file, separator, TwoThreads)), oneByOne);
        }
    }
}

// A file of a megabyte and more of varied lines, split in two where it falls.
TEST(WholeLoad, AMegabyteOfVariedLinesGivesTheSameLinesPointsAndSummaryOnTwoThreads)
{
    std::string text;
    const char* const breaks[] = {"\r\n", "\n", "\r", "\r\n\r\n"};
    // Builds just over a megabyte of lines cycling through four break kinds, where "\r\n\r\n" adds
    // a blank line. Every 97th line, starting with the first, has no figure. For i = 1 the line
    // ends "37.1", from 37 % 100003 and 1 % 100, then "\n".
    for (std::size_t i = 0; text.size() <= (std::size_t(1) << 20) + 4096; ++i) {
        text += "2026-01-" + std::to_string(i % 28 + 1) + " day $12345678901234567890 ";
        text += i % 97 == 0 ? std::string("no figure") : std::to_string(i * 37 % 100003) + "." + std::to_string(i % 100);
        text += breaks[i % 4];
    }
    TemporaryDirectory directory;
    const auto file = directory.write("large.txt", text);
    const LoadOutcome steps = StepByStep(file, '.');
    // Guards that the generated text really holds many figures, so the comparisons below are not
    // of near-empty results.
    ASSERT_GT(steps.points.size(), 20000u);
    EXPECT_EQ(Whole(file, '.', TwoThreads), steps);
    EXPECT_EQ(Whole(file, '.', OneThread), steps);
}

TEST(WholeLoad, AFileThatCannotBeReadLeavesTheLinesAsTheyWere)
{
    WorkingLines lines = WorkingLines::fromText("kept\n");
    TemporaryDirectory directory;
    for (const std::size_t twoThreadsFrom : {OneThread, TwoThreads}) {
        EXPECT_THROW(RunWholeLoadOfFile(lines, directory.path() / "missing.txt", '.', [](double, std::string_view) {},
                                        twoThreadsFrom),
                     StatisticsError);
        // Both a missing file and /proc/self/status must throw, with either thread setting, and
        // lines must still hold its single line "kept" afterward.
        EXPECT_THROW(RunWholeLoadOfFile(lines, "/proc/self/status", '.', [](double, std::string_view) {}, twoThreadsFrom),
                     StatisticsError);
        ASSERT_EQ(lines.count(), 1u);
        EXPECT_EQ(lines.line(0), "kept");
    }
}

}  // namespace
