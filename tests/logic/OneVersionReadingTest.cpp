#include "logic/FileFollower.h"
#include "logic/StatisticsError.h"
#include "logic/StatisticsFile.h"
#include "logic/StatisticsLoad.h"
#include "logic/Windows1251.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ctime>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <unistd.h>

// A writer that acts between two system calls of a reading: the file is changed right before the
// call that a case names, so every step of a reading can be met by every kind of change without
// a race.
namespace {

struct Writer {
    // Counts every read and status call of the readings; `change` runs before the call numbered
    // `changeAt` (from 1), or before every read call where `changeAt` is 0.
    int calls = 0;
    int changeAt = -1;
    std::function<void()> change;
    // Where set, every status reports the time of the call as the file's times until the change,
    // and the last of them after it: a file changed in this very tick of a clock that stamps a
    // change within the same tick with the same times.
    bool timesStandStill = false;
    bool changeDone = false;
    timespec times { };
    // Where set, every status reports times an hour old: a file nobody has written lately.
    bool timesLongAgo = false;
    std::size_t bytesRead = 0;

    void beforeCall(bool isRead)
    {
        ++calls;
        if (change && (calls == changeAt || (changeAt == 0 && isRead))) {
            change();
            changeDone = true;
        }
    }
};

Writer* g_writer = nullptr;

ssize_t WriterReadAt(int file, void* buffer, size_t count, off_t offset)
{
    g_writer->beforeCall(true);
    const ssize_t got = ::pread(file, buffer, count, offset);
    if (got > 0)
        g_writer->bytesRead += static_cast<std::size_t>(got);
    return got;
}

int WriterStatus(int file, struct stat* status)
{
    g_writer->beforeCall(false);
    const int result = ::fstat(file, status);
    if (result == 0 && g_writer->timesStandStill) {
        if (!g_writer->changeDone)
            ::clock_gettime(CLOCK_REALTIME, &g_writer->times);
        status->st_mtim = g_writer->times;
        status->st_ctim = g_writer->times;
    }
    if (result == 0 && g_writer->timesLongAgo) {
        status->st_mtim.tv_sec -= 3600;
        status->st_ctim.tv_sec -= 3600;
    }
    return result;
}

const ReadingSystemCalls WriterCalls{WriterReadAt, WriterStatus};

// Writes `bytes` over the file in place, as an editor that truncates and writes does: the same
// inode, so a reader's descriptor sees it.
void RewriteInPlace(const std::filesystem::path& file, const std::string& bytes)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

void Append(const std::filesystem::path& file, const std::string& bytes)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

std::string Lines(int count, const std::string& figure, const std::string& last = "")
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i < 10 ? "0" : "") + std::to_string(i) + ".03.2026 $ earned on this day: " + figure + "\r\n";
    return text + last;
}

// "<days> <total>" of an outcome, or the error's text.
std::string Told(const std::function<LoadOutcome()>& read)
{
    try {
        const LoadOutcome outcome = read();
        return std::to_string(outcome.summary.Days) + " " + Windows1251ToUtf8(outcome.texts.total);
    } catch (const StatisticsError& e) {
        return e.what();
    }
}

// Each reader of the program, on a file read through the writer's calls.
struct Reader {
    const char* name;
    std::function<LoadOutcome(const std::filesystem::path&)> read;
};

const Reader Readers[] = {
    {"load",
     [](const std::filesystem::path& path) {
         const StatisticsFile file(path, WriterCalls);
         const ReducedFile reduced = LoadReducedFile(file, '.', std::numeric_limits<std::size_t>::max(), LineDays::Read);
         return FinishLoad(reduced.lines, reduced.figures, '.');
     }},
    {"summary_in_windows",
     [](const std::filesystem::path& path) {
         return SummariseStatisticsFile(StatisticsFile(path, WriterCalls), '.', std::nullopt, std::nullopt, 32,
                                        std::numeric_limits<std::size_t>::max());
     }},
    {"summary_of_days",
     [](const std::filesystem::path& path) {
         return SummariseStatisticsFile(StatisticsFile(path, WriterCalls), '.', DayRange{0, std::numeric_limits<DayNumber>::max()},
                                        std::nullopt, 32, std::numeric_limits<std::size_t>::max());
     }},
    {"follower",
     [](const std::filesystem::path& path) {
         FileFollower follower(path, '.', WriterCalls);
         return follower.readAgain().outcome;
     }},
};

class OneVersionReading : public ::testing::Test {
protected:
    void SetUp() override { g_writer = &m_writer; }
    void TearDown() override { g_writer = nullptr; }

    // How many calls a reader makes of the file as it stands, untouched.
    int callsOf(const Reader& reader, const std::filesystem::path& file)
    {
        m_writer = {};
        reader.read(file);
        return m_writer.calls;
    }

    Writer m_writer;
    TemporaryDirectory m_directory;
};

// Whatever step of a reading a writer acts at, every reader tells what one version of the file
// holds: a rewrite in place is read again and gives the new version, an append leaves the version
// that the reading began with, and a file cut short is read again as it now stands.
TEST_F(OneVersionReading, AChangeAtAnyStepOfAReadingGivesOneVersion)
{
    const std::string a = Lines(8, "1001");
    const std::string b = Lines(8, "2002");
    struct Case {
        const char* name;
        std::string atOpen;
        std::function<void(const std::filesystem::path&)> change;
        bool timesStandStill;
        std::set<std::string> told;
    };
    const Case cases[] = {
        {"rewritten_in_place", a, [&](const auto& file) { RewriteInPlace(file, b); }, false,
         {"8 Всего заработано 16016 $"}},
        {"rewritten_within_one_clock_tick", a, [&](const auto& file) { RewriteInPlace(file, b); }, true,
         {"8 Всего заработано 16016 $"}},
        {"rewritten_shorter", a, [&](const auto& file) { RewriteInPlace(file, Lines(3, "2002")); }, false,
         {"3 Всего заработано 6006 $"}},
        // An append is no rewrite: the reading keeps the file as it was opened, without the line
        // the writer is in the middle of; an append before the opening is a part of the file.
        {"appended", a, [&](const auto& file) { Append(file, Lines(2, "7") + "01.04.2026 $ earned on this day: 9"); },
         false, {"8 Всего заработано 8008 $", "11 Всего заработано 8031 $"}},
        // The last line has no line break: it is whole only while the file does not grow. Cut to its
        // first line at any step, the file is read again as it now stands.
        {"cut_short_before_the_growth_check", "01.03.2026 $ earned on this day: 1001\r\n02.03.2026 $ earned on this day: 10",
         [&](const auto& file) { ::truncate(file.c_str(), 39); }, false, {"1 Всего заработано 1001 $"}},
    };
    for (const Reader& reader : Readers) {
        for (const Case& c : cases) {
            const auto file = m_directory.write("days.txt", c.atOpen);
            const int calls = callsOf(reader, file);
            for (int at = 1; at <= calls; ++at) {
                SCOPED_TRACE(std::string(reader.name) + ", " + c.name + ", before call " + std::to_string(at) + " of "
                             + std::to_string(calls));
                m_directory.write("days.txt", c.atOpen);
                m_writer = {};
                m_writer.changeAt = at;
                m_writer.change = [&] { c.change(file); };
                m_writer.timesStandStill = c.timesStandStill;
                const std::string told = Told([&] { return reader.read(file); });
                EXPECT_TRUE(c.told.contains(told)) << told;
            }
        }
    }
}

// A file rewritten under every reading is refused once it has been read three times; one that
// nobody has written lately is read once, and its checksum costs no second reading.
TEST_F(OneVersionReading, AFileRewrittenUnderEveryReadingIsRefusedAndAQuietOneIsReadOnce)
{
    const std::string quiet = Lines(8, "1001");
    for (const Reader& reader : Readers) {
        SCOPED_TRACE(reader.name);
        const auto file = m_directory.write("days.txt", quiet);
        int written = 0;
        m_writer = {};
        m_writer.changeAt = 0;
        m_writer.change = [&] { RewriteInPlace(file, Lines(8, std::to_string(2000 + ++written))); };
        EXPECT_EQ(Told([&] { return reader.read(file); }),
                  "Cannot open file \"" + file.string() + "\". The file changed while it was being read");

        m_directory.write("days.txt", quiet);
        m_writer = {};
        m_writer.timesLongAgo = true;
        EXPECT_EQ(Told([&] { return reader.read(file); }), "8 Всего заработано 8008 $");
        // The follower reads the last bytes once more, to compare them when the file grows.
        EXPECT_LE(m_writer.bytesRead, quiet.size() + (std::string(reader.name) == "follower" ? 64 : 0));
    }
}

}  // namespace
