#include "logic/RecordRule.h"
#include "logic/StatisticsError.h"
#include "logic/StatisticsFile.h"
#include "logic/WorkingLines.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinesOf(WorkingLines::fromText(c.text)), c.expected);
    }
}

TEST(WorkingLines, CutsLongLinesToTheirFirst4096Characters)
{
    const std::string longLine = std::string(4096, 'x') + std::string(904, 'y');
    const WorkingLines lines = WorkingLines::fromText(longLine + "\r\nnext");
    ASSERT_EQ(lines.count(), 2u);
    EXPECT_EQ(lines.line(0), std::string(4096, 'x'));
    EXPECT_EQ(lines.line(1), "next");
}

TEST(WorkingLines, ManyEmptyLinesAndOneHugeLine)
{
    const WorkingLines empties = WorkingLines::fromText(std::string(10'000'000, '\n'));
    EXPECT_EQ(empties.count(), 10'000'000u);
    EXPECT_EQ(empties.line(9'999'999), "");

    const WorkingLines huge = WorkingLines::fromText(std::string(100'000'000, 'z'));
    ASSERT_EQ(huge.count(), 1u);
    EXPECT_EQ(huge.line(0).size(), WorkingLines::MaxLineLength);
}

TEST(WorkingLines, RemovesBlankLinesInPlace)
{
    // Three blank lines in a row, a line of spaces, and a tab line, which is not blank.
    WorkingLines lines = WorkingLines::fromText("one\n\n\n\ntwo\n   \n\t\nthree\n");
    lines.removeBlankLines();
    EXPECT_EQ(LinesOf(lines), (Lines{"one", "two", "\t", "three"}));
}

struct RecordCase {
    const char* name;
    std::string line;
    char separator;
    std::string figureText;
};

TEST(RecordRule, ReducesALineToItsFigureText)
{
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

class LoadWorkingLinesTest : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& name, const std::string& bytes) const
    {
        return m_temporary.write(name, bytes);
    }

    TemporaryDirectory m_temporary;
    const std::filesystem::path& m_dir = m_temporary.path();
};

TEST_F(LoadWorkingLinesTest, LoadsAFileByTheLineRules)
{
    const auto file = write("days.txt", "first\r\nsecond\rthird\n");
    EXPECT_EQ(LinesOf(LoadWorkingLines(file)), (Lines{"first", "second", "third"}));
    EXPECT_EQ(LoadWorkingLines(write("nuls.txt", std::string(64, '\0'))).count(), 0u);
    EXPECT_EQ(LoadWorkingLines(write("empty.txt", "")).count(), 0u);
}

std::string LoadError(const std::filesystem::path& file)
{
    try {
        LoadWorkingLines(file);
    } catch (const StatisticsError& e) {
        return e.what();
    }
    return "(loaded)";
}

TEST_F(LoadWorkingLinesTest, RefusesWhatCannotBeReadWithTheFullPathAndReason)
{
    const std::string dir = m_dir.string();
    ASSERT_EQ(::mkfifo((m_dir / "pipe").c_str(), 0600), 0);
    const auto secret = write("secret.txt", "x");
    ::chmod(secret.c_str(), 0);
    const bool isRoot = ::geteuid() == 0;

    struct Case {
        const char* name;
        std::filesystem::path file;
        std::string expected;
    };
    const Case cases[] = {
        {"missing", m_dir / "missing.txt", "Cannot open file \"" + dir + "/missing.txt\". No such file or directory"},
        {"relative_path_made_full", std::filesystem::relative(m_dir / "missing.txt"),
         "Cannot open file \"" + dir + "/missing.txt\". No such file or directory"},
        {"directory", m_dir, "Cannot open file \"" + dir + "\". Is a directory"},
        {"pipe_without_writer_does_not_block", m_dir / "pipe", "Cannot open file \"" + dir + "/pipe\". Not a regular file"},
        {"endless_device", "/dev/zero", "Cannot open file \"/dev/zero\". Not a regular file"},
        {"random_device", "/dev/urandom", "Cannot open file \"/dev/urandom\". Not a regular file"},
        {"size_unknown_in_advance_grows_while_read", "/proc/self/status",
         "Cannot open file \"/proc/self/status\". The file became longer while it was being read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadError(c.file), c.expected);
    }
    // Root reads anything, so as root the file is tried by a child process that has become nobody.
    const std::string denied = "Cannot open file \"" + secret.string() + "\". Permission denied";
    if (!isRoot) {
        EXPECT_EQ(LoadError(secret), denied);
    } else {
        ::chmod(m_dir.c_str(), 0755);
        EXPECT_EXIT(
            {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    std::_Exit(2);
                std::_Exit(LoadError(secret) == denied ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(LoadWorkingLinesTest, RefusesAFileLargerThanTheLineStoreBeforeReadingIt)
{
    // Sparse: 3 GB on paper, nothing on disk. It must fail at once, not fill memory.
    const auto file = write("huge.txt", "");
    ASSERT_EQ(::truncate(file.c_str(), 3'000'000'000LL), 0);
    EXPECT_EQ(LoadError(file), "Text exceeds memo capacity");
}

TEST_F(LoadWorkingLinesTest, AFileThatChangesSizeWhileReadIsRefused)
{
    const auto file = write("days.txt", "0123456789");
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    try {
        char shrunken[20];
        ReadExactly(fd, shrunken, sizeof shrunken);
        ADD_FAILURE() << "a shrunken file was read";
    } catch (const StatisticsError& e) {
        EXPECT_STREQ(e.what(), "The file became shorter while it was being read");
    }
    ::lseek(fd, 0, SEEK_SET);
    char grown[5];
    EXPECT_THROW(ReadExactly(fd, grown, sizeof grown), StatisticsError);
    ::lseek(fd, 0, SEEK_SET);
    std::string whole(10, '\0');
    ReadExactly(fd, whole.data(), whole.size());
    EXPECT_EQ(whole, "0123456789");
    ::close(fd);
}

}  // namespace
