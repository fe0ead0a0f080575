#include "bench/logic/StatisticsFileGenerator.h"

#include "logic/Figures.h"
#include "tests/support/ReferenceLoad.h"
#include "logic/WorkingLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

std::vector<std::string> SplitAtCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the text must end in CR LF";
    return lines;
}

bool IsDate(const std::string& line)
{
    const auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(line[i])) != 0; };
    return line.size() > 10 && digit(0) && digit(1) && line[2] == '.' && digit(3) && digit(4) && line[5] == '.'
        && digit(6) && digit(7) && digit(8) && digit(9) && line[10] == ' ';
}

}

TEST(StatisticsFileGenerator, TheSameSeedGivesTheSameBytes)
{
    EXPECT_EQ(StatisticsFileGenerator().generate(3000), StatisticsFileGenerator().generate(3000));
    EXPECT_NE(StatisticsFileGenerator(1).generate(3000), StatisticsFileGenerator(2).generate(3000));
}

// The figure is written last on the line, after a space; the record rule must land exactly on it,
// which only happens when the field after the dollar sign is exactly 20 characters long.
TEST(StatisticsFileGenerator, EveryLineIsARecordAWordOrBlank)
{
    constexpr std::size_t LineCount = 20000;
    const std::string text = StatisticsFileGenerator().generate(LineCount);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), static_cast<long>(LineCount)) << "no lone CR";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(LineCount)) << "no lone LF";
    const std::vector<std::string> lines = SplitAtCrLf(text);
    ASSERT_EQ(lines.size(), LineCount);

    std::size_t blank = 0, words = 0, whole = 0, fractional = 0;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        if (line.empty()) {
            ++blank;
            continue;
        }
        ASSERT_TRUE(IsDate(line));
        ASSERT_EQ(std::count(line.begin(), line.end(), '$'), 1);
        // Reduced with the full stop as separator, the figure text is the line's tail as written.
        const std::string written = ReduceRecordLine(line, '.');
        ASSERT_FALSE(written.empty());
        ASSERT_TRUE(line.ends_with(" " + written));
        std::string withComma = written;
        std::replace(withComma.begin(), withComma.end(), '.', ',');
        ASSERT_EQ(ReduceRecordLine(line, ','), withComma);

        const auto withCommaFigure = ReadFigure(withComma, ',');
        ASSERT_EQ(withCommaFigure, ReadFigure(written, '.'));
        if (withCommaFigure) {
            // A misplaced cut would leave part of the field in front of the figure or eat its digits.
            ASSERT_EQ(written, line.substr(line.rfind(' ') + 1));
            if (written.find('.') == std::string::npos)
                ++whole;
            else
                ++fractional;
        } else {
            ASSERT_TRUE(std::none_of(written.begin(), written.end(), [](char c) { return c >= '0' && c <= '9'; }));
            ++words;
        }
    }
    // About 1 % each; the counts are fixed by the seed, the bounds say what "about" allows.
    EXPECT_GE(blank, LineCount / 200);
    EXPECT_LE(blank, LineCount / 50);
    EXPECT_GE(words, LineCount / 200);
    EXPECT_LE(words, LineCount / 50);
    EXPECT_GT(whole, LineCount / 10);
    EXPECT_GT(fractional, LineCount / 2);
}
