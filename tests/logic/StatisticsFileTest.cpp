/*
 * Tests how StatisticsFile opens and reads a file: what it refuses and with what message, how
 * large a file it will take, and what a read sees when the file changes between opening and
 * reading. LoadError is the shared path. It opens the file, lets the case alter it, reads through
 * the Version the read hands over, and turns a StatisticsError into its text, so every case
 * compares a single string.
 */
#include "logic/StatisticsFile.h"

#include "logic/StatisticsError.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class StatisticsFileTest : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& name, const std::string& bytes) const
    {
        return m_temporary.write(name, bytes);
    }

    TemporaryDirectory m_temporary;
    // Declared after m_temporary, so it is bound only once the directory exists, since members are
    // initialised in declaration order.
    const std::filesystem::path& m_dir = m_temporary.path();
};

// Opens `file`, lets `changeFile` act on it while it is open, then reads it whole as the load does:
// all its bytes, then whether it holds more. Gives the error text, or "(read)" and the bytes, and
// "(grew)" after them when the file holds more.
std::string LoadError(const std::filesystem::path& file, const std::function<void()>& changeFile = [] { })
{
    try {
        const StatisticsFile opened(file);
        changeFile();
        return opened.read([](const StatisticsFile::Version& version) {
            std::string bytes(version.size(), '\0');
            // Reads as many bytes as the Version reports, from offset 0; with a size of 0 the
            // string stays empty.
            version.readAt(bytes.data(), bytes.size(), 0);
            return "(read) " + bytes + (version.grew() ? " (grew)" : "");
        });
    } catch (const StatisticsError& e) {
        return e.what();
    }
}

TEST_F(StatisticsFileTest, RefusesWhatCannotBeReadWithTheFullPathAndReason)
{
    const std::string dir = m_dir.string();
    // A FIFO with no writer: a blocking open for reading would wait for one, so refusing it is
    // what keeps the test from hanging.
    ASSERT_EQ(::mkfifo((m_dir / "pipe").c_str(), 0600), 0);
    const auto secret = write("secret.txt", "x");
    ::chmod(secret.c_str(), 0);
    const bool isRoot = ::geteuid() == 0;

    struct Case {
        const char* name;
        std::filesystem::path file;
        std::string expected;
    };
    // /proc/self/status reports a size of 0 yet has content, so it reads as no bytes followed by
    // (grew). Each refusal names the full path, the relative case included.
    const Case cases[] = {
        {"missing", m_dir / "missing.txt", "Cannot open file \"" + dir + "/missing.txt\". No such file or directory"},
        {"relative_path_made_full", std::filesystem::relative(m_dir / "missing.txt"),
         "Cannot open file \"" + dir + "/missing.txt\". No such file or directory"},
        {"directory", m_dir, "Cannot open file \"" + dir + "\". Is a directory"},
        {"pipe_without_writer_does_not_block", m_dir / "pipe", "Cannot open file \"" + dir + "/pipe\". Not a regular file"},
        {"endless_device", "/dev/zero", "Cannot open file \"/dev/zero\". Not a regular file"},
        {"random_device", "/dev/urandom", "Cannot open file \"/dev/urandom\". Not a regular file"},
        {"size_unknown_in_advance_is_read_as_it_stood", "/proc/self/status", "(read)  (grew)"},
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
        // The directory is opened to others first, so the child can reach the file and fail on the
        // file's own mode. Exit code 2 marks ids that could not be dropped, 1 a different message.
        EXPECT_EXIT(
            {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    std::_Exit(2);
                std::_Exit(LoadError(secret) == denied ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(StatisticsFileTest, RefusesAFileLargerThanTheLineStoreBeforeReadingIt)
{
    // Sparse: 3 GB on paper, nothing on disk. It must fail at once, not fill memory.
    const auto file = write("huge.txt", "");
    // The file holds no data blocks, so the expected refusal can come only from the size it
    // reports.
    ASSERT_EQ(::truncate(file.c_str(), 3'000'000'000LL), 0);
    EXPECT_EQ(LoadError(file), "Text exceeds memo capacity");
}

TEST_F(StatisticsFileTest, AFileIsReadAsItStoodWhenOpenedButOneThatShrankIsReadAgain)
{
    struct Case {
        const char* name;
        off_t sizeWhileOpen;
        std::string expected;
    };
    const Case cases[] = {
        {"unchanged_is_read_whole", 10, "(read) 0123456789"},
        {"shrunken_is_read_again_as_it_now_stands", 4, "(read) 0123"},
        {"grown_is_read_up_to_its_size_when_opened", 11, "(read) 0123456789 (grew)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = write("days.txt", "0123456789");
        // The file starts at 10 bytes and is cut or extended while open. Cut to 4, the read gives
        // "0123"; extended to 11, it gives the first 10 bytes plus (grew), the extra byte being
        // the zero that truncate adds.
        const std::string error = LoadError(file, [&] { ASSERT_EQ(::truncate(file.c_str(), c.sizeWhileOpen), 0); });
        EXPECT_EQ(error, c.expected.starts_with("(read)") ? c.expected : "Cannot open file \"" + file.string() + "\". " + c.expected);
    }
}

}  // namespace
