// What a picture may be written over, tried as whole processes: every row checks the exit status,
// standard error and what is on disk afterwards. File names are passed as bytes, so names that
// are not UTF-8 reach the program as they would from a shell.
#include "tests/support/ReadWholeFile.h"
#include "tests/support/TemporaryDirectory.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program in `directory` with the C locale, no display and the environment changes
// asked for (a value of nothing removes the variable).
Outcome RunProgram(const fs::path& directory, const std::vector<std::string>& arguments,
            const std::map<std::string, std::optional<std::string>>& changes = {})
{
    std::map<std::string, std::optional<std::string>> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE", "LC_NUMERIC"})
        environment.erase(name);
    environment["LC_ALL"] = "C";
    environment["XDG_RUNTIME_DIR"] = (directory / ".runtime").string();
    for (const auto& [name, value] : changes)
        environment[name] = value;
    std::vector<std::string> flat;
    for (const auto& [name, value] : environment)
        if (value)
            flat.push_back(name + "=" + *value);
    std::vector<char*> envp;
    for (std::string& entry : flat)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argumentsCopy = arguments;
    argumentsCopy.insert(argumentsCopy.begin(), PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : argumentsCopy)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    TemporaryDirectory streams;
    const std::string outFile = (streams.path() / "out").string();
    const std::string errFile = (streams.path() / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string here = fs::current_path().string();
    fs::current_path(directory);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, PROGRAM, &actions, nullptr, argv.data(), envp.data());
    fs::current_path(here);
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << PROGRAM << ": " << std::strerror(spawned);
        return outcome;
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "the program ended by a signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadWholeFile(outFile);
    outcome.err = ReadWholeFile(errFile);
    return outcome;
}

// What a folder holds, one line a name, with the kind of each and a regular file's bytes: enough
// to see that nothing was replaced, added or left behind.
std::string Describe(const fs::path& directory)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name == ".runtime")
            continue;
        const fs::file_status status = entry.symlink_status();
        std::string kind;
        switch (status.type()) {
        case fs::file_type::regular:
            kind = "file " + std::to_string(fs::file_size(entry.path())) + " bytes, hash "
                   + std::to_string(std::hash<std::string>{}(ReadWholeFile(entry.path())));
            break;
        case fs::file_type::symlink:
            kind = "link to " + fs::read_symlink(entry.path()).string();
            break;
        case fs::file_type::fifo:
            kind = "fifo";
            break;
        case fs::file_type::character:
            kind = "character device";
            break;
        case fs::file_type::socket:
            kind = "socket";
            break;
        default:
            kind = "other";
        }
        entries[name] = kind;
    }
    std::string text;
    for (const auto& [name, kind] : entries)
        text += name + ": " + kind + "\n";
    return text;
}

int CountLines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool IsPng(const std::string& bytes)
{
    return QImage::fromData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), "PNG").size() == QSize(1280, 800);
}

class OutputSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(m_dir.path() / ".runtime");
        fs::permissions(m_dir.path() / ".runtime", fs::perms::owner_all);
        fs::copy_file(EXAMPLES_DIR "/earnings.txt", m_dir.path() / "x.txt");
        // A statistics file may have any name, a picture's among them.
        fs::copy_file(EXAMPLES_DIR "/earnings.txt", m_dir.path() / "s.png");
    }
    fs::path path(const std::string& name) const { return m_dir.path() / name; }

    TemporaryDirectory m_dir;
};

TEST_F(OutputSafety, APictureNeverReplacesWhatItMustNot)
{
    ::mkfifo(path("fifo.png").c_str(), 0600);
    fs::create_symlink("x.txt", path("link.png"));
    fs::create_directory(path("folder.png"));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string errStart;
    };
    const std::string full = m_dir.path().string() + "/";
    const Case cases[] = {
        {"the input itself", {"--export-png", "s.png", "s.png"}, 2,
         "quellbrook-statistics: The picture would replace the statistics file \"" + full + "s.png\"\n"},
        {"the input through ./", {"--export", "./s.png", "s.png"}, 2,
         "quellbrook-statistics: The picture would replace the statistics file \"" + full + "s.png\"\n"},
        {"the input named as no picture", {"--export-png", "x.txt", "x.txt"}, 2,
         "quellbrook-statistics: The picture's name must end in .png, .svg or .pdf, not \"x.txt\"\n"},
        {"the input through a link", {"--export-png", "link.png", "x.txt"}, 2,
         "quellbrook-statistics: The picture would replace the statistics file \"" + full + "link.png\"\n"},
        {"the input with --export", {"--export", "link.png", full + "x.txt"}, 2,
         "quellbrook-statistics: The picture would replace the statistics file \"" + full + "link.png\"\n"},
        {"a fifo", {"--export-png", "fifo.png", "x.txt"}, 1, "Cannot write file \"" + full + "fifo.png\". It is not a regular file.\n"},
        {"a folder", {"--export", "folder.png", "x.txt"}, 1, "Cannot write file \"" + full + "folder.png\". It is not a regular file.\n"},
        {"a wrong extension", {"--export-png", "x.jpg", "x.txt"}, 2,
         "quellbrook-statistics: The picture's name must end in .png, .svg or .pdf, not \"x.jpg\"\n"},
    };
    const std::string before = Describe(m_dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome result = RunProgram(m_dir.path(), c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.substr(0, c.errStart.size()), c.errStart);
        EXPECT_EQ(Describe(m_dir.path()), before);
    }
}

TEST_F(OutputSafety, ADeviceIsLeftAsItWas)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root; not tried";
    // A copy of /dev/null: were it replaced, the machine's own devices would be safe all the same.
    ASSERT_EQ(::mknod(path("null.png").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
    const std::string before = Describe(m_dir.path());
    const Outcome result = RunProgram(m_dir.path(), {"--export-png", "null.png", "x.txt"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Cannot write file \"" + m_dir.path().string() + "/null.png\". It is not a regular file.\n");
    EXPECT_EQ(Describe(m_dir.path()), before);
}

TEST_F(OutputSafety, NamesReachTheFileSystemAsTheirBytes)
{
    fs::copy_file(path("x.txt"), path("a\xff.txt"));
    const Outcome summary = RunProgram(m_dir.path(), {"--summary", "a\xff.txt"});
    EXPECT_EQ(summary.exitCode, 0);
    EXPECT_EQ(summary.out, "Средний заработок 127.270833333333 $\nВсего заработано 3054.5 $\nВсего дней 24\n");
    EXPECT_EQ(summary.err, "");

    const Outcome picture = RunProgram(m_dir.path(), {"--export-png", "b\xff.png", "a\xff.txt"});
    EXPECT_EQ(picture.exitCode, 0);
    EXPECT_EQ(picture.err, "");
    EXPECT_TRUE(IsPng(ReadWholeFile(path("b\xff.png"))));

    const Outcome missing = RunProgram(m_dir.path(), {"--summary", "c\xff.txt"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "Cannot open file \"" + m_dir.path().string() + "/c\xef\xbf\xbd.txt\". No such file or directory.\n");
}

TEST_F(OutputSafety, ASuccessfulRunIsQuietAndAPipeGetsThePicture)
{
    const std::map<std::string, std::optional<std::string>> noRuntimeDir{{"XDG_RUNTIME_DIR", std::nullopt}};
    const Outcome toFile = RunProgram(m_dir.path(), {"--export-png", "chart.png", "x.txt"}, noRuntimeDir);
    EXPECT_EQ(toFile.exitCode, 0);
    EXPECT_EQ(toFile.err, "");
    EXPECT_TRUE(IsPng(ReadWholeFile(path("chart.png"))));

    const Outcome toStandardOutput = RunProgram(m_dir.path(), {"--export-png", "-", "x.txt"}, noRuntimeDir);
    EXPECT_EQ(toStandardOutput.exitCode, 0);
    EXPECT_EQ(toStandardOutput.err, "");
    EXPECT_TRUE(IsPng(toStandardOutput.out));
    EXPECT_EQ(toStandardOutput.out, ReadWholeFile(path("chart.png")));
}

TEST_F(OutputSafety, AWindowWithNoUsableDisplaySaysWhyInOneLine)
{
    const std::map<std::string, std::optional<std::string>> cases[] = {
        {{"DISPLAY", ":97"}},
        {{"QT_QPA_PLATFORM", "no-such-platform"}},
        {},
    };
    for (const auto& environment : cases) {
        SCOPED_TRACE(environment.empty() ? "nothing set" : environment.begin()->first);
        const Outcome result = RunProgram(m_dir.path(), {"x.txt"}, environment);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(CountLines(result.err), 1) << result.err;
        EXPECT_EQ(result.err.rfind("quellbrook-statistics: ", 0), 0u) << result.err;
    }
}

}  // namespace
