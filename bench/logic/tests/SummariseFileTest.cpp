/*
 * Runs summariseFile in-process, with temporary files as its out and err streams, then compares
 * the captured texts. The tests cover the example file read with either separator, a small file
 * listed with --points, and a table of bad inputs. Each bad input must return 1, leave the output
 * empty and start its error text as given.
 */
#include "bench/logic/SummariseFile.h"

#include "logic/Windows1251.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(std::FILE* stream)
{
    // summariseFile leaves the position at the end of what it wrote, so the stream is rewound
    // before reading; ReadAll then closes it, so each stream can be read only once.
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        text.append(buffer, got);
    std::fclose(stream);
    return text;
}

Outcome RunSummariseFile(const std::vector<std::string>& texts)
{
    // The views point into `texts`, which lives until summariseFile has returned.
    const std::vector<std::string_view> arguments(texts.begin(), texts.end());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (out == nullptr || err == nullptr)
        throw std::runtime_error("No temporary file for the output");
    Outcome outcome;
    outcome.exitCode = summariseFile(arguments, out, err);
    outcome.out = ReadAll(out);
    outcome.err = ReadAll(err);
    return outcome;
}

// EXAMPLES_DIR must be a string literal, joined to the file name at compile time.
const std::string ExampleFile = EXAMPLES_DIR "/earnings.txt";

}

// The example data: 24 days in March 2026 that add up to 3054.50 dollars, under a heading that
// the record rule reduces to nothing and with blank lines between the weeks.
TEST(SummariseFile, ReadsTheExampleWithEitherSeparator)
{
    const Outcome comma = RunSummariseFile({ExampleFile, "--separator", ","});
    EXPECT_EQ(comma.exitCode, 0) << comma.err;
    // The average is 3054.5 / 24 = 127.2708333…, shown with 15 significant digits; the separator
    // in all three texts follows the option.
    EXPECT_EQ(comma.out, "Средний заработок 127,270833333333 $\nВсего заработано 3054,5 $\nВсего дней 24\n24\n");

    const Outcome fullStop = RunSummariseFile({ExampleFile});
    EXPECT_EQ(fullStop.exitCode, 0) << fullStop.err;
    EXPECT_EQ(fullStop.out, "Средний заработок 127.270833333333 $\nВсего заработано 3054.5 $\nВсего дней 24\n24\n");
}

TEST(SummariseFile, ListsOnePointPerReadableLine)
{
    const TemporaryDirectory directory;
    const std::string file = directory.write("days.txt", Utf8ToWindows1251("01.03.2026 Доход $ USD, итог за сутки: 12.5\r\n"
                                               "02.03.2026 Доход $ USD, итог за сутки: выходной\r\n"
                                               "\r\n"
                                               "03.03.2026 Доход $ USD, итог за сутки: .1\r\n"));
    // Puts --points before the file and uses the "=" form of the separator option, checking that
    // order and both spellings are accepted.
    const Outcome outcome = RunSummariseFile({"--points", file, "--separator=,"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // The word counts as a day but gives no point; 0.1 shows its nearest double in 17 digits.
    EXPECT_EQ(outcome.out, "Средний заработок 4,2 $\nВсего заработано 12,6 $\nВсего дней 3\n2\n"
                           "0\t12.5\t12,5\n"
                           "1\t0.10000000000000001\t,1\n");
    EXPECT_EQ(outcome.err, "");
}

struct FailureCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string errorStart;
};

TEST(SummariseFile, FailsWithTheErrorTextAndExitCode1)
{
    const TemporaryDirectory directory;
    const std::string empty = directory.write("empty.txt", "");
    // Never created, so opening it fails.
    const std::string missing = directory.path() / "missing.txt";
    // Only the start of err is given, so the usage line and any text after the expected start are
    // not compared.
    const FailureCase cases[] = {
        {"missing_file", {missing}, "Cannot open file \"" + missing + "\". No such file or directory\n"},
        {"empty_file_has_no_day", {empty}, "Invalid floating point operation\n"},
        {"no_file", {"--points"}, "No file given\nusage: summarise-file"},
        {"two_files", {ExampleFile, ExampleFile}, "Only one file can be summarised at a time\n"},
        {"unknown_option", {ExampleFile, "--sep"}, "Unknown option \"--sep\"\n"},
        {"separator_missing", {ExampleFile, "--separator"}, "--separator needs a character\n"},
        {"separator_is_a_digit", {ExampleFile, "--separator", "5"}, "The separator must be one character"},
        {"separator_too_long", {ExampleFile, "--separator", ",,"}, "The separator must be one character"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunSummariseFile(c.arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.out, "");
        // Compares only as many characters as the expected start holds.
        EXPECT_EQ(outcome.err.substr(0, c.errorStart.size()), c.errorStart);
    }
}
