/*
 * Checks ReduceRecordLine against a table of lines, each with the separator it gets and the figure
 * text it must leave. Each case is named in the trace, so a failure shows which one.
 */
#include "logic/RecordRule.h"
#include "tests/support/ReferenceLoad.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RecordCase {
    const char* name;
    std::string line;
    char separator;
    std::string figureText;
};

TEST(RecordRule, ReducesALineToItsFigureText)
{
    // Twenty bytes: the cases expect the line to be cut after its first '$' and twenty more bytes,
    // or after twenty bytes where there is no '$'. For example, "abcd$" plus these twenty drops 5
    // + 20 = 25 bytes, leaving " 3.75 " to become "3,75".
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    const RecordCase cases[] = {
        {"dollar_at_five_drops_25", "abcd$" + twenty + " 3.75 ", ',', "3,75"},
        {"no_dollar_drops_20", twenty + "42", ',', "42"},
        {"twenty_without_dollar_is_empty", twenty, ',', ""},
        {"ending_in_only_dollar_is_empty", "day $", ',', ""},
        {"too_short_after_dollar_is_empty", "$" + twenty, ',', ""},
        {"later_dollars_removed", "$" + twenty + "12.5 $  ", ',', "12,5"},
        {"two_full_stops", "$" + twenty + "1.234.50", ',', "1,234,50"},
        {"lone_full_stop", "$" + twenty + ".", ',', ","},
        {"full_stop_kept_where_it_is_the_separator", "$" + twenty + "12.50", '.', "12.50"},
        {"comma_kept", "$" + twenty + "12,50", '.', "12,50"},
        {"control_bytes_trimmed", "$" + twenty + "\t\x01 7 \x1F\r", ',', "7"},
        {"no_break_space_and_inner_spaces_stay", "$" + twenty + " \xA0" "1 250\xA0 ", ',', "\xA0" "1 250\xA0"},
        {"only_first_dollar_counts", "a$" + twenty + "$b", ',', "b"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReduceRecordLine(c.line, c.separator), c.figureText);
    }
}

}  // namespace
