/*
 * Checks how WorkingLines::fromText splits a text into lines: each CR, LF or CRLF ends a line, a
 * final break adds no line, the text stops at its first NUL, and a line keeps at most its first
 * 4096 bytes. Every case runs through one table loop, and LinesOf copies the result out through
 * count() and line(i), so whole vectors compare at once.
 */
#include "logic/WorkingLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies each line in index order, so an empty WorkingLines gives an empty vector.
std::vector<std::string> LinesOf(const WorkingLines& lines)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.count(); ++i)
        out.emplace_back(lines.line(i));
    return out;
}

using Lines = std::vector<std::string>;

struct SplitCase {
    const char* name;
    std::string text;
    Lines expected;
};

TEST(WorkingLines, SplitsAtEveryKindOfLineBreak)
{
    // Worked from the table: "a\n\rb" is LF then a lone CR, two breaks, so an empty line sits
    // between a and b; "a\r\r\nb" reads as a lone CR then CRLF, again two breaks.
    const SplitCase cases[] = {
        {"empty_text_has_no_line", "", {}},
        {"single_break_is_one_empty_line", "\n", {""}},
        {"single_crlf_is_one_empty_line", "\r\n", {""}},
        {"no_final_break", "a\r\nb", {"a", "b"}},
        {"final_break_adds_no_line", "a\r\nb\r\n", {"a", "b"}},
        {"two_final_breaks_end_in_an_empty_line", "a\n\n", {"a", ""}},
        {"lone_cr_ends_a_line", "a\rb", {"a", "b"}},
        {"lone_lf_ends_a_line", "a\nb", {"a", "b"}},
        {"lf_cr_has_an_empty_line_between", "a\n\rb", {"a", "", "b"}},
        {"cr_cr_lf_has_an_empty_line_between", "a\r\r\nb", {"a", "", "b"}},
        {"lf_lf_has_an_empty_line_between", "a\n\nb", {"a", "", "b"}},
        {"text_ends_at_first_nul", std::string("a\nb\0c\nd", 7), {"a", "b"}},
        {"leading_nul_gives_no_line", std::string("\0a\nb", 4), {}},
        {"only_nuls_give_no_line", std::string(1000, '\0'), {}},
        {"bytes_above_127_stay", "\xC4\xE5\xED\xFC\xA0\n", {"\xC4\xE5\xED\xFC\xA0"}},
        // More lines than the room made for them ahead, which is only a guess from the text's size.
        {"more_lines_than_room_made_ahead", std::string(4096, '\n'), Lines(4096, "")},
        {"long_line_keeps_its_first_4096", std::string(4096, 'x') + std::string(904, 'y') + "\r\nnext", {std::string(4096, 'x'), "next"}},
        {"long_line_without_a_break_is_cut_too", std::string(5000, 'z'), {std::string(4096, 'z')}},
    };
    for (const SplitCase& c : cases) {
        // Names the failing case in the report, since every case shares the one expectation below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinesOf(WorkingLines::fromText(c.text)), c.expected);
    }
}

}  // namespace
