/*
 * These tests cover the three summary lines a load words: average, total and day count. SummaryOf
 * writes figure texts to a temporary file and runs LoadReducedFile, then FinishLoad, with the
 * given separator. It converts the Windows-1251 result to UTF-8 so the texts can be compared with
 * literals. The table shows that blank lines are not days while lines with words are days without
 * money. A load with no days throws StatisticsError. SummaryTexts is checked directly for its raw
 * bytes.
 */
#include "logic/EarningsSummary.h"

#include "logic/StatisticsLoad.h"
#include "logic/Windows1251.h"
#include "logic/WorkingLines.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace {

// Runs lines that are already figure texts through the load; the record rule drops the
// first 20 characters of a line without a dollar sign, so each text gets a dollar sign and 20
// characters in front of it.
SummaryLines SummaryOf(const std::string& figureTexts, char separator)
{
    std::string text;
    std::size_t start = 0;
    while (start < figureTexts.size()) {
        // On the last piece find returns npos. substr then takes the rest, and start jumps to the
        // end.
        const std::size_t end = figureTexts.find('\n', start);
        const std::string figureText = figureTexts.substr(start, end - start);
        // An empty piece stays an empty line, so the blank-line cases keep their blanks.
        text += (figureText.empty() ? "" : "$12345678901234567890" + figureText) + "\n";
        start = end == std::string::npos ? figureTexts.size() : end + 1;
    }
    TemporaryDirectory directory;
    const ReducedFile reduced = LoadReducedFile(directory.write("days.txt", text), separator);
    const SummaryLines texts = FinishLoad(reduced.lines, reduced.figures, separator).texts;
    return {Windows1251ToUtf8(texts.average), Windows1251ToUtf8(texts.total), Windows1251ToUtf8(texts.days)};
}

struct SummaryCase {
    const char* name;
    std::string figureTexts;
    char separator;
    const char* average;
    const char* total;
    const char* days;
};

TEST(EarningsSummary, WordsTheSummaryOfALoad)
{
    // Only figure and word lines count as days. In "10, blank, blank, blank, x, y" that is three
    // days, so 10/3 is printed to 15 significant digits. The separator picks the mark both read
    // and printed: 0,75 or 0.75.
    const SummaryCase cases[] = {
        {"blank_line_is_no_day", "10\n20\n\n", ',', "Средний заработок 15 $", "Всего заработано 30 $", "Всего дней 2"},
        {"word_is_a_day_without_money", "1\n2\nслово\n", ',', "Средний заработок 1 $", "Всего заработано 3 $", "Всего дней 3"},
        {"fractional_average", "1\n1\n1\nслово\n", ',', "Средний заработок 0,75 $", "Всего заработано 3 $", "Всего дней 4"},
        {"same_with_full_stop", "1\n1\n1\nслово\n", '.', "Средний заработок 0.75 $", "Всего заработано 3 $", "Всего дней 4"},
        {"ten_over_three_days", "10\n\n\n\nx\ny\n", ',', "Средний заработок 3,33333333333333 $", "Всего заработано 10 $", "Всего дней 3"},
        {"cents_add_to_a_round_total", "33,33\n33,33\n33,34\n", ',', "Средний заработок 33,3333333333333 $", "Всего заработано 100 $", "Всего дней 3"},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The figure texts hold Cyrillic words, so they go in as Windows-1251 bytes, as a read
        // file would hold them.
        const SummaryLines texts = SummaryOf(Utf8ToWindows1251(c.figureTexts), c.separator);
        EXPECT_EQ(texts.average, c.average);
        EXPECT_EQ(texts.total, c.total);
        EXPECT_EQ(texts.days, c.days);
    }
}

TEST(EarningsSummary, NoDaysLeftIsAnInvalidOperationNotAZeroAverage)
{
    // None of these texts leaves a day, so the average would divide by zero and the load throws
    // instead.
    for (const char* text : {"", "\n\n\n", "   \n"}) {
        SCOPED_TRACE(text);
        try {
            SummaryOf(text, ',');
            ADD_FAILURE() << "no error";
        } catch (const StatisticsError& e) {
            EXPECT_STREQ(e.what(), "Invalid floating point operation");
        }
    }
}

TEST(EarningsSummary, PrefixesAreWindows1251Bytes)
{
    // SummaryTexts returns the prefixes as Windows-1251 bytes, before any conversion, and zero
    // figures print as 0.
    const SummaryLines texts = SummaryTexts({0, 0, 0}, ',');
    EXPECT_EQ(texts.average, "\xD1\xF0\xE5\xE4\xED\xE8\xE9 \xE7\xE0\xF0\xE0\xE1\xEE\xF2\xEE\xEA 0 $");
    EXPECT_EQ(texts.total, "\xC2\xF1\xE5\xE3\xEE \xE7\xE0\xF0\xE0\xE1\xEE\xF2\xE0\xED\xEE 0 $");
    EXPECT_EQ(texts.days, "\xC2\xF1\xE5\xE3\xEE \xE4\xED\xE5\xE9 0");
}

}  // namespace
