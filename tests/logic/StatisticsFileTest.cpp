#include "logic/StatisticsFile.h"

#include "logic/WorkingLines.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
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
    const std::filesystem::path& m_dir = m_temporary.path();
};

std::string LoadError(const std::filesystem::path& file)
{
    try {
        LoadWorkingLines(file);
    } catch (const StatisticsError& e) {
        return e.what();
    }
    return "(loaded)";
}

TEST_F(StatisticsFileTest, RefusesWhatCannotBeReadWithTheFullPathAndReason)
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

TEST_F(StatisticsFileTest, RefusesAFileLargerThanTheLineStoreBeforeReadingIt)
{
    // Sparse: 3 GB on paper, nothing on disk. It must fail at once, not fill memory.
    const auto file = write("huge.txt", "");
    ASSERT_EQ(::truncate(file.c_str(), 3'000'000'000LL), 0);
    EXPECT_EQ(LoadError(file), "Text exceeds memo capacity");
}

TEST_F(StatisticsFileTest, AFileThatChangesSizeWhileReadIsRefused)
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
