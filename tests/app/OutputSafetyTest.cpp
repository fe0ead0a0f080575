// What a picture may be written over, tried as whole processes: every row checks the exit status,
// standard error and what is on disk afterwards. File names are passed as bytes, so names that
// are not UTF-8 reach the program as they would from a shell.
#include "tests/support/ReadWholeFile.h"
#include "tests/support/TemporaryDirectory.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The process's own environment, walked by RunProgram to build the child's.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Result of one run. A run ended by a signal keeps exitCode at -1 and sets signal; a normal exit
// sets exitCode and leaves signal at 0. So `exit(2)` gives {2, 0} and a SIGKILL gives {-1, 9}.
struct Outcome {
    int exitCode = -1;
    int signal = 0;  // The signal that ended the program, if one did.
    std::string out;
    std::string err;
};

using Environment = std::map<std::string, std::optional<std::string>>;

// How a run differs from a plain one.
struct RunOptions {
    // Applied after the run's own settings, so an entry here also overrides LC_ALL,
    // XDG_RUNTIME_DIR and the pause variables.
    Environment changes{};  // A value of nothing removes the variable.
    // Standard output opened with these flags on this file instead of a fresh file of the test's.
    std::string standardOutput{};
    // Used only when `standardOutput` is set. It has no O_CREAT or O_TRUNC, so the named file must
    // already exist and keeps its bytes until the program writes.
    int standardOutputFlags = O_WRONLY;
    // Standard output as this open descriptor of the test's (a pipe, a file already written to).
    int standardOutputDescriptor = -1;
    // Standard streams (0, 1, 2) closed, as the shell's ">&-" closes them.
    std::vector<int> closedStreams{};
    // Resource limits (RLIMIT_FSIZE, RLIMIT_AS) and their values.
    std::vector<std::pair<int, rlim_t>> limits{};
    // The user and group to run as, if not the test's own.
    std::optional<std::pair<uid_t, gid_t>> user{};
    // Held at this pause point (see PausePoint.cpp) while `atPause` acts.
    std::string pauseAt{};
    // Runs in the test's process with the child's pid while the child waits. The child goes on
    // only after it returns.
    std::function<void(pid_t)> atPause{};
};

// Runs the program in `directory` with the C locale, no display and the changes asked for.
Outcome RunProgram(const fs::path& directory, const std::vector<std::string>& arguments, const RunOptions& options = {})
{
    // Starts as a copy of the test's environment. Each name maps to its value, and nothing means
    // left out.
    std::map<std::string, std::optional<std::string>> environment;
    // An entry without '=' makes find return npos, and npos + 1 wraps to 0, so the whole entry
    // becomes both name and value.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // Without these the program could reach a real display, or pick another language or number
    // format than the messages the tests compare against.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE", "LC_NUMERIC"})
        environment.erase(name);
    // LC_ALL outranks every other LC_ variable still inherited, so the program's messages and
    // number formats come out in the C locale.
    environment["LC_ALL"] = "C";
    // The folder SetUp makes inside the test's directory. Describe and Strays both skip it.
    environment["XDG_RUNTIME_DIR"] = (directory / ".runtime").string();
    int pausePipe[2] = {-1, -1};
    int resumePipe[2] = {-1, -1};
    if (!options.pauseAt.empty()) {
        // Plain pipe() leaves close-on-exec off, so these numbers survive execve. The program
        // writes to pausePipe[1] and reads from resumePipe[0].
        if (::pipe(pausePipe) != 0 || ::pipe(resumePipe) != 0) {
            ADD_FAILURE() << "no pipe: " << std::strerror(errno);
            return {};
        }
        environment["LD_PRELOAD"] = PAUSE_POINT;
        environment["QUELLBROOK_PAUSE_AT"] = options.pauseAt;
        // Example: pipes of 5,6 and 7,8 give "6,7", the program's write end first, then its read
        // end.
        environment["QUELLBROOK_PAUSE_FDS"] = std::to_string(pausePipe[1]) + "," + std::to_string(resumePipe[0]);
        // Under the address sanitizer, which would rather be loaded first.
        environment["ASAN_OPTIONS"] = environment["ASAN_OPTIONS"].value_or("") + ":verify_asan_link_order=0";
    }
    // A nothing value stays in the map as an empty optional and is dropped when the list is
    // flattened below.
    for (const auto& [name, value] : options.changes)
        environment[name] = value;
    // `flat` owns the strings that envp points into. No entry is added to `flat` once pointers are
    // taken, so the pointers stay valid up to execve.
    std::vector<std::string> flat;
    for (const auto& [name, value] : environment)
        if (value)
            flat.push_back(name + "=" + *value);
    std::vector<char*> envp;
    for (std::string& entry : flat)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argumentsCopy = arguments;
    // argv[0] is the program's own path, as a shell would pass it.
    argumentsCopy.insert(argumentsCopy.begin(), PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : argumentsCopy)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // A folder apart from `directory`, so the captured output never shows up in Describe or
    // Strays.
    TemporaryDirectory streams;
    const std::string outFile = options.standardOutput.empty() ? (streams.path() / "out").string() : options.standardOutput;
    const int outFlags = options.standardOutput.empty() ? O_WRONLY | O_CREAT | O_TRUNC : options.standardOutputFlags;
    const std::string errFile = (streams.path() / "err").string();
    // Each descriptor opened here is close-on-exec. dup2 below clears that flag on the copies at
    // 0, 1 and 2, so only the standard streams reach the program.
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // A copy of the test's descriptor at number 3 or above. Closing `out` later then leaves the
    // test's own descriptor open for the checks that follow the run.
    const int out = options.standardOutputDescriptor >= 0 ? ::fcntl(options.standardOutputDescriptor, F_DUPFD_CLOEXEC, 3)
                                                          : ::open(outFile.c_str(), outFlags | O_CLOEXEC, 0600);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (options.user) {
        ::fchown(err, options.user->first, options.user->second);
        ::chown(streams.path().c_str(), options.user->first, options.user->second);
    }
    // Between fork and execve the child uses only the descriptors and vectors prepared above.
    const pid_t child = ::fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec.
        if (::chdir(directory.c_str()) != 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0
            || ::dup2(err, STDERR_FILENO) < 0)
            ::_exit(126);
        // Closed after dup2, so these numbers are free when the program starts, as with ">&-".
        for (const int stream : options.closedStreams)
            ::close(stream);
        for (const auto& [resource, value] : options.limits) {
            // Soft and hard limits are the same, so the program cannot raise its own limit back.
            const rlimit limit{value, value};
            ::setrlimit(static_cast<__rlimit_resource>(resource), &limit);
        }
        // setgroups and setgid need the privilege that setuid gives up, so they must come first.
        if (options.user && (::setgroups(0, nullptr) != 0 || ::setgid(options.user->second) != 0 || ::setuid(options.user->first) != 0))
            ::_exit(126);
        ::execve(PROGRAM, argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in);
    ::close(out);
    ::close(err);
    // If fork failed, the descriptors are already closed and the outcome keeps exitCode -1.
    Outcome outcome;
    if (child < 0) {
        ADD_FAILURE() << "cannot start " << PROGRAM << ": " << std::strerror(errno);
        return outcome;
    }
    if (!options.pauseAt.empty()) {
        ::close(pausePipe[1]);
        ::close(resumePipe[0]);
        // The program writes one byte once it is held; it never comes if the pause point is missed.
        char byte = 0;
        // Blocks until the program is held at its pause point or has ended.
        if (::read(pausePipe[0], &byte, 1) == 1) {
            options.atPause(child);
        } else {
            ADD_FAILURE() << "the program never reached " << options.pauseAt;
        }
        // The program may have ended by now: a write to its pipe is then no reason to end the test.
        const sighandler_t before = ::signal(SIGPIPE, SIG_IGN);
        (void)::write(resumePipe[1], &byte, 1);
        ::signal(SIGPIPE, before);
        ::close(pausePipe[0]);
        ::close(resumePipe[1]);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // WIFEXITED and WIFSIGNALED are exclusive, so one of the two fields keeps its default.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // Only the private out file is read. When the test passes a file or descriptor, `out` stays
    // empty and the test reads that file itself.
    if (options.standardOutput.empty() && options.standardOutputDescriptor < 0)
        outcome.out = ReadWholeFile(outFile);
    outcome.err = ReadWholeFile(errFile);
    return outcome;
}

// What a folder holds, one line a name, with the kind of each and a regular file's bytes: enough
// to see that nothing was replaced, added or left behind.
std::string Describe(const fs::path& directory)
{
    // A sorted map, so the text does not depend on the order the directory is listed in.
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        // Its contents change with the program's runtime use and say nothing about the picture's
        // target.
        if (name == ".runtime")
            continue;
        // symlink_status does not follow links, so a link is described by the text it points to
        // and never by its target. A fifo is only named, never opened, which would block.
        const fs::file_status status = entry.symlink_status();
        std::string kind;
        switch (status.type()) {
        case fs::file_type::regular:
            // Size plus a hash of the bytes is enough to tell within one test run that a file was
            // rewritten. A folder falls to "other", so its contents are not compared.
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

// The start of a file's bytes, readable in a failure's message.
std::string EscapeForMessage(const std::string& bytes)
{
    std::string text;
    // Printable ASCII bytes, 0x20 to 0x7e, are kept. Every other byte becomes four characters, so
    // a PNG's first byte 0x89 reads as "\x89".
    for (const char c : bytes) {
        // Backslash, x, two hex digits and the terminating NUL.
        char code[5];
        // The cast keeps a negative char from printing as eight hex digits.
        std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
        // A plain char may be signed, so a byte of 0x80 or above compares below 0x20 and is
        // escaped too.
        text += (c >= 0x20 && c < 0x7f) ? std::string(1, c) : std::string(code);
    }
    return text;
}

int CountLines(const std::string& text)
{
    // The number of newline characters: "a\n" gives 1, "a" gives 0, and "a\nb\n" gives 2.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool IsPng(const std::string& bytes)
{
    // True only for bytes that decode as a PNG of 1280 by 800 pixels. Bytes that do not decode
    // give a null image, whose size never matches.
    return QImage::fromData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), "PNG").size() == QSize(1280, 800);
}

class OutputSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt warns when the runtime folder can be opened by others. Such a warning on standard
        // error would fail the tests that expect it empty, hence owner-only permissions.
        fs::create_directory(m_dir.path() / ".runtime");
        fs::permissions(m_dir.path() / ".runtime", fs::perms::owner_all);
        fs::copy_file(EXAMPLES_DIR "/earnings.txt", m_dir.path() / "x.txt");
        // A statistics file may have any name, a picture's among them.
        fs::copy_file(EXAMPLES_DIR "/earnings.txt", m_dir.path() / "s.png");
    }
    // A name inside the test's folder, as the program sees it once RunProgram has changed into
    // that folder.
    fs::path path(const std::string& name) const { return m_dir.path() / name; }

    // Holds every file a test makes and is the working folder of each run.
    TemporaryDirectory m_dir;
};

// Every row is a refusal, so the folder must look the same after each run as before the first.
TEST_F(OutputSafety, APictureNeverReplacesWhatItMustNot)
{
    ::mkfifo(path("fifo.png").c_str(), 0600);
    // A relative link to the statistics file, so the same file can be reached under a picture's
    // name.
    fs::create_symlink("x.txt", path("link.png"));
    fs::create_directory(path("folder.png"));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string errStart;
    };
    // The program names files by absolute path in its messages, so the expected texts are built on
    // the folder's own path plus "/".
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
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.substr(0, c.errStart.size()), c.errStart);
        EXPECT_EQ(Describe(m_dir.path()), before);
    }
}

// Skipped when not root, since mknod of a character device needs root.
TEST_F(OutputSafety, ADeviceIsLeftAsItWas)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root; not tried";
    // A copy of /dev/null: were it replaced, the machine's own devices would be safe all the same.
    ASSERT_EQ(::mknod(path("null.png").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
    // Describe records it as "character device", so a replacement by a regular file or link would
    // show.
    const std::string before = Describe(m_dir.path());
    const Outcome result = RunProgram(m_dir.path(), {"--export-png", "null.png", "x.txt"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Cannot write file \"" + m_dir.path().string() + "/null.png\". It is not a regular file.\n");
    EXPECT_EQ(Describe(m_dir.path()), before);
}

// "\xff" makes a name that is not valid UTF-8. The summary succeeding shows the file was opened by
// its raw bytes.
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
    // The open used the raw byte, yet the message spells it differently from the argument: the
    // name is recoded only for display.
    EXPECT_EQ(missing.err, "Cannot open file \"" + m_dir.path().string() + "/c\xef\xbf\xbd.txt\". No such file or directory.\n");
}

TEST_F(OutputSafety, ASuccessfulRunIsQuietAndAPipeGetsThePicture)
{
    // With no runtime folder at all, the runs must still leave standard error empty.
    const RunOptions noRuntimeDir{.changes = {{"XDG_RUNTIME_DIR", std::nullopt}}};
    const Outcome toFile = RunProgram(m_dir.path(), {"--export-png", "chart.png", "x.txt"}, noRuntimeDir);
    EXPECT_EQ(toFile.exitCode, 0);
    EXPECT_EQ(toFile.err, "");
    EXPECT_TRUE(IsPng(ReadWholeFile(path("chart.png"))));

    // "-" sends the picture to standard output. Its bytes must equal those of the file written
    // just before, from the same input.
    const Outcome toStandardOutput = RunProgram(m_dir.path(), {"--export-png", "-", "x.txt"}, noRuntimeDir);
    EXPECT_EQ(toStandardOutput.exitCode, 0);
    EXPECT_EQ(toStandardOutput.err, "");
    EXPECT_TRUE(IsPng(toStandardOutput.out));
    EXPECT_EQ(toStandardOutput.out, ReadWholeFile(path("chart.png")));
}

TEST_F(OutputSafety, AWindowWithNoUsableDisplaySaysWhyInOneLine)
{
    // A display number that is not expected to answer, a platform name that does not exist, and no
    // setting at all, since RunProgram removes DISPLAY and the rest.
    const std::map<std::string, std::optional<std::string>> cases[] = {
        {{"DISPLAY", ":97"}},
        {{"QT_QPA_PLATFORM", "no-such-platform"}},
        {},
    };
    for (const auto& environment : cases) {
        SCOPED_TRACE(environment.empty() ? "nothing set" : environment.begin()->first);
        const Outcome result = RunProgram(m_dir.path(), {"x.txt"}, {.changes = environment});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(CountLines(result.err), 1) << result.err;
        // rfind with position 0 only matches at the start, so this checks the prefix.
        EXPECT_EQ(result.err.rfind("quellbrook-statistics: ", 0), 0u) << result.err;
    }
}

// The names left in `directory` that a write may have made: none but a temporary of the known prefix.
std::vector<std::string> Strays(const fs::path& directory, const std::set<std::string>& expected)
{
    // Directory order is unspecified, but the callers only compare against an empty list, so order
    // does not matter.
    std::vector<std::string> strays;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name != ".runtime" && !expected.contains(name))
            strays.push_back(name);
    }
    return strays;
}

TEST_F(OutputSafety, ALinkToTheStatisticsFileMadeDuringTheLoadIsRefused)
{
    // A 10-byte regular file that differs from the statistics file, so the program's first check
    // of the target passes.
    fs::copy_file(path("x.txt"), path("out.png"));
    fs::resize_file(path("out.png"), 10);
    const std::string statistics = ReadWholeFile(path("x.txt"));
    // Once the file is open and the target was checked, the picture's name is made a link to it.
    const Outcome result = RunProgram(m_dir.path(), {"--export", "out.png", "x.txt"},
                                      {.pauseAt = "open:x.txt", .atPause = [&](pid_t) {
                                           // Runs while the program is held right after it opens
                                           // x.txt, so it is swapped out after the name was first
                                           // judged. Only a check made again at write time can
                                           // refuse it.
                                           fs::remove(path("out.png"));
                                           fs::create_symlink("x.txt", path("out.png"));
                                       }});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "quellbrook-statistics: The picture would replace the statistics file \"" + m_dir.path().string()
                              + "/out.png\"\nTry 'quellbrook-statistics --help' for more.\n");
    EXPECT_EQ(ReadWholeFile(path("x.txt")), statistics);
    EXPECT_EQ(fs::read_symlink(path("out.png")), "x.txt");
    // No temporary may remain beside the files after the refusal.
    EXPECT_EQ(Strays(m_dir.path(), {"x.txt", "s.png", "out.png"}), std::vector<std::string>{});
}

TEST_F(OutputSafety, StandardOutputThatIsTheStatisticsFileIsRefused)
{
    fs::create_symlink("x.txt", path("stdout-link"));
    const std::string statistics = ReadWholeFile(path("x.txt"));
    // Standard output is opened by RunProgram without truncating: appending, read-write, or
    // through a link. In every row x.txt still holds its bytes when the program starts.
    const std::pair<const char*, RunOptions> cases[] = {
        {">>", {.standardOutput = path("x.txt"), .standardOutputFlags = O_WRONLY | O_APPEND}},
        {"<>", {.standardOutput = path("x.txt"), .standardOutputFlags = O_RDWR}},
        {"a link", {.standardOutput = path("stdout-link"), .standardOutputFlags = O_WRONLY | O_APPEND}},
    };
    for (const auto& [row, options] : cases) {
        SCOPED_TRACE(row);
        // The same file reached through standard output must be refused as when named, and its
        // bytes left as they were.
        const Outcome result = RunProgram(m_dir.path(), {"--export", "-", "x.txt"}, options);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, "quellbrook-statistics: Standard output is the statistics file \"" + m_dir.path().string()
                                  + "/x.txt\": the picture would replace it.\nTry 'quellbrook-statistics --help' for more.\n");
        EXPECT_EQ(ReadWholeFile(path("x.txt")), statistics);
    }
}

TEST_F(OutputSafety, ANameOfTheProgramsOwnDescriptorIsWrittenThroughIt)
{
    // As `ln -s /proc/self/fd/1 fdlink.png; { echo header; quellbrook-statistics --export fdlink.png
    // x.txt; echo rc=$?; echo footer; } > log.bin` runs it.
    fs::create_symlink("/proc/self/fd/1", path("fdlink.png"));
    // A picture's name ends in its format's extension: links lead to the other names of descriptor 1.
    fs::create_symlink("/dev/stdout", path("stdout.png"));
    fs::create_symlink("/dev/fd/1", path("fd.png"));
    // A name of the very file standard output writes into.
    fs::create_symlink("log.bin", path("named.png"));
    const std::string statistics = ReadWholeFile(path("x.txt"));
    const std::string full = m_dir.path().string() + "/";
    // Picks what the test's descriptor 1 is: a file opened by > or >>, an unlinked file still
    // open, a pipe, /dev/null, or the statistics file opened for appending.
    enum class Output { OpenedByTruncating, OpenedByAppending, DeletedSinceOpened, APipe, ADevice, TheStatisticsFile };
    struct Case {
        const char* row;
        Output output;
        std::string out;
        int exitCode;
        std::string err;
    };
    const Case cases[] = {
        {"a link to /proc/self/fd/1, a file opened by >", Output::OpenedByTruncating, "fdlink.png", 0, ""},
        {"a link to /dev/stdout, a file opened by >>", Output::OpenedByAppending, "stdout.png", 0, ""},
        {"a link to /dev/fd/1, a file deleted since it was opened", Output::DeletedSinceOpened, "fd.png", 0, ""},
        {"a name of the file opened by >", Output::OpenedByTruncating, "named.png", 0, ""},
        {"a link to /proc/self/fd/1, a pipe", Output::APipe, "fdlink.png", 1,
         "Cannot write file \"" + full + "fdlink.png\". It is not a regular file.\n"},
        {"a link to /dev/stdout, a device", Output::ADevice, "stdout.png", 1,
         "Cannot write file \"" + full + "stdout.png\". It is not a regular file.\n"},
        {"a link to /dev/fd/1, the statistics file opened by >>", Output::TheStatisticsFile, "fd.png", 2,
         "quellbrook-statistics: The picture would replace the statistics file \"" + full + "fd.png\"\n"
         "Try 'quellbrook-statistics --help' for more.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Each row starts with no log.bin, since the appending row writes its header by name.
        fs::remove(path("log.bin"));
        int output = -1;
        int pipeEnds[2] = {-1, -1};
        switch (c.output) {
        case Output::OpenedByTruncating:
        case Output::DeletedSinceOpened:
            output = ::open(path("log.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            // The descriptor's offset now stands at 7. A program writing through it must go on
            // from there, not at the file's start.
            ASSERT_EQ(::write(output, "header\n", 7), 7);
            if (c.output == Output::DeletedSinceOpened)
                fs::remove(path("log.bin"));
            break;
        case Output::OpenedByAppending:
            m_dir.write("log.bin", "header\n");
            output = ::open(path("log.bin").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            break;
        case Output::APipe:
            // Non-blocking, so a read of an empty pipe below fails with -1 at once instead of
            // waiting.
            ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK), 0);
            // Room for a whole picture, so that a program that wrongly writes one still ends.
            ::fcntl(pipeEnds[1], F_SETPIPE_SZ, 1 << 20);
            output = pipeEnds[1];
            break;
        case Output::ADevice:
            output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            break;
        case Output::TheStatisticsFile:
            output = ::open(path("x.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            break;
        }
        ASSERT_GE(output, 0);
        const std::string before = Describe(m_dir.path());
        // Standard output is a copy of `output`, so the program and the test share the file's
        // offset.
        const Outcome result = RunProgram(m_dir.path(), {"--export", c.out, "x.txt"}, {.standardOutputDescriptor = output});
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(ReadWholeFile(path("x.txt")), statistics);
        if (c.exitCode == 0) {
            // Written through the same descriptor after the program ends. The offset it left must
            // sit just past the picture.
            ASSERT_EQ(::write(output, "rc=0\nfooter\n", 12), 12);
            // Read through the test's own descriptor, which reaches a deleted file too.
            const std::string log = ReadWholeFile("/proc/self/fd/" + std::to_string(output));
            // The header is 7 bytes and the trailer 12, 19 in all. A 1019-byte log, for example,
            // holds a picture of bytes 7 to 1006, 1000 bytes long. The size check keeps that
            // picture from being empty.
            EXPECT_TRUE(log.size() > 19 && log.starts_with("header\n") && log.ends_with("rc=0\nfooter\n")
                        && IsPng(log.substr(7, log.size() - 19)))
                << "the file holds " << log.size() << " bytes, starting " << EscapeForMessage(log.substr(0, 16));
            // Nothing renamed over the file, nor made in its place or beside it.
            const std::set<std::string> expected = c.output == Output::DeletedSinceOpened
                                                       ? std::set<std::string>{"x.txt", "s.png", "fdlink.png", "stdout.png", "fd.png", "named.png"}
                                                       : std::set<std::string>{"x.txt", "s.png", "fdlink.png", "stdout.png", "fd.png", "named.png", "log.bin"};
            EXPECT_EQ(Strays(m_dir.path(), expected), std::vector<std::string>{});
        } else {
            EXPECT_EQ(Describe(m_dir.path()), before);
        }
        if (c.output == Output::APipe) {
            char byte = 0;
            // Any byte here means the refused write went into the pipe anyway.
            EXPECT_EQ(::read(pipeEnds[0], &byte, 1), -1) << "the pipe was written into";
            ::close(pipeEnds[0]);
        }
        ::close(output);
    }
}

TEST_F(OutputSafety, AClosedStandardOutputIsABadFileDescriptor)
{
    // With descriptor 1 closed, every write to standard output fails with EBADF. The messages for
    // --help and --version carry the program's name in front; the others do not.
    const struct {
        const char* row;
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {"--export -", {"--export", "-", "x.txt"}, "Cannot write the picture to standard output. Bad file descriptor.\n"},
        {"--export-png -", {"--export-png", "-", "--size", "40x30", "x.txt"},
         "Cannot write the picture to standard output. Bad file descriptor.\n"},
        {"--summary", {"--summary", "x.txt"}, "Cannot write the output. Bad file descriptor.\n"},
        {"--summary with days", {"--summary", "x.txt", "--from", "01.01.2000"}, "Cannot write the output. Bad file descriptor.\n"},
        {"--totals", {"--totals", "week", "x.txt"}, "Cannot write the output. Bad file descriptor.\n"},
        {"--totals as CSV", {"--totals", "month", "--csv", "x.txt"}, "Cannot write the output. Bad file descriptor.\n"},
        {"--help", {"--help"}, "quellbrook-statistics: Cannot write the output. Bad file descriptor.\n"},
        {"--version", {"--version"}, "quellbrook-statistics: Cannot write the output. Bad file descriptor.\n"},
    };
    // No row may leave a file behind, such as a picture written elsewhere in place of standard
    // output.
    const std::string before = Describe(m_dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const Outcome result = RunProgram(m_dir.path(), c.arguments, {.closedStreams = {STDOUT_FILENO}});
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(Describe(m_dir.path()), before);
    }
    // A picture written to a file needs no standard output.
    const Outcome toFile = RunProgram(m_dir.path(), {"--export", "chart.png", "x.txt"}, {.closedStreams = {STDOUT_FILENO}});
    EXPECT_EQ(toFile.exitCode, 0);
    EXPECT_EQ(toFile.err, "");
    EXPECT_TRUE(IsPng(ReadWholeFile(path("chart.png"))));
}

TEST_F(OutputSafety, NoDescriptorOfTheProgramTakesAClosedStandardStreamsNumber)
{
    // Looked at while the picture is written, when Qt and the writer have opened all they open.
    std::map<int, std::string> streams;
    // All three standard streams are closed. If the program opened anything at 0, 1 or 2, its own
    // files would take those numbers, and writes meant for standard output would reach them.
    const Outcome result = RunProgram(m_dir.path(), {"--export", "chart.png", "x.txt"},
                                      {.closedStreams = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO},
                                       .pauseAt = "fdatasync",
                                       .atPause = [&](pid_t child) {
                                           for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
                                               // A closed number makes read_symlink fail, which
                                               // yields an empty path rather than throwing. The
                                               // empty text then fails the check below.
                                               std::error_code closed;
                                               const fs::path link = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(stream);
                                               streams[stream] = fs::read_symlink(link, closed).string();
                                           }
                                       }});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(IsPng(ReadWholeFile(path("chart.png"))));
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        SCOPED_TRACE(stream);
        // All three are expected reopened on /dev/null.
        EXPECT_EQ(streams[stream], "/dev/null");
    }
}

TEST_F(OutputSafety, LinksAndLongNames)
{
    // A link to a name that does not exist yet; the program must make the file at its target.
    fs::create_symlink("made.png", path("dangling.png"));
    fs::create_symlink("nowhere/made.png", path("into-missing.png"));
    fs::create_symlink("loop-b.png", path("loop-a.png"));
    fs::create_symlink("loop-a.png", path("loop-b.png"));
    const std::string full = m_dir.path().string() + "/";
    // 251 bytes plus ".png" make 255 bytes.
    const std::string longest = std::string(251, 'n') + ".png";
    struct Case {
        const char* row;
        std::string out;
        int exitCode;
        std::string err;
        // The file a successful row must have made, or nothing when the row fails.
        const char* written;
    };
    const Case cases[] = {
        {"a dangling link gets its file", "dangling.png", 0, "", "made.png"},
        {"a link into a missing folder", "into-missing.png", 1,
         "Cannot write file \"" + full + "into-missing.png\". No such file or directory.\n", nullptr},
        {"a loop", "loop-a.png", 1, "Cannot write file \"" + full + "loop-a.png\". Too many levels of symbolic links.\n", nullptr},
        {"a name of 255 bytes", longest, 0, "", longest.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Taken per row, since each successful row adds a file the next row's comparison must
        // include.
        const std::string before = Describe(m_dir.path());
        const Outcome result = RunProgram(m_dir.path(), {"--export", c.out, "x.txt"});
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.err);
        if (c.written != nullptr) {
            EXPECT_TRUE(IsPng(ReadWholeFile(path(c.written))));
        } else {
            EXPECT_EQ(Describe(m_dir.path()), before);
        }
    }
    // The link itself must remain a link once its target was written.
    EXPECT_TRUE(fs::is_symlink(path("dangling.png")));
}

TEST_F(OutputSafety, ASignalDuringTheWriteLeavesNoPartialFile)
{
    const struct {
        const char* row;
        const char* pauseAt;
        int signal;
        bool temporaryMayStay;  // Only a kill after the temporary has its name leaves it.
    } cases[] = {
        {"TERM while the bytes reach the disk", "fdatasync", SIGTERM, false},
        {"TERM before the rename", "renameat2", SIGTERM, false},
        {"HUP before the rename", "renameat2", SIGHUP, false},
        {"KILL while the bytes reach the disk", "fdatasync", SIGKILL, false},
        {"KILL before the rename", "renameat2", SIGKILL, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Each row starts with the same old bytes, which must survive the kill.
        m_dir.write("out.png", "old");
        const Outcome result = RunProgram(m_dir.path(), {"--export", "out.png", "x.txt"},
                                          {.pauseAt = c.pauseAt, .atPause = [&](pid_t child) { ::kill(child, c.signal); }});
        // TERM and HUP must also end the program by that signal, with no temporary left and
        // nothing on standard error.
        EXPECT_EQ(result.signal, c.signal);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(ReadWholeFile(path("out.png")), "old");
        const std::vector<std::string> strays = Strays(m_dir.path(), {"x.txt", "s.png", "out.png"});
        // At most one stray, and only in the row that allows it. Each stray must carry the
        // temporary's prefix and is removed so the next row starts clean.
        EXPECT_LE(strays.size(), c.temporaryMayStay ? 1u : 0u);
        for (const std::string& stray : strays) {
            EXPECT_EQ(stray.rfind(".quellbrook-", 0), 0u) << stray;
            fs::remove(path(stray));
        }
    }
}

TEST_F(OutputSafety, LimitsEndInOneLine)
{
    m_dir.write("out.png", "old");
    const std::string before = Describe(m_dir.path());
    // Past 4096 bytes a write raises SIGXFSZ, whose default ends the process. Signal 0 and "File
    // too large" require the program to turn it into a failed write.
    const Outcome fileSize = RunProgram(m_dir.path(), {"--export", "out.png", "x.txt"}, {.limits = {{RLIMIT_FSIZE, 4096}}});
    EXPECT_EQ(fileSize.signal, 0);
    EXPECT_EQ(fileSize.exitCode, 1);
    EXPECT_EQ(fileSize.err, "Cannot write file \"" + m_dir.path().string() + "/out.png\". File too large.\n");
    EXPECT_EQ(Describe(m_dir.path()), before);

#if !defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves more address space than any such limit allows.
    const Outcome memory = RunProgram(m_dir.path(), {"--export", "out.png", "--size", "16384x16384", "x.txt"},
                                      {.limits = {{RLIMIT_AS, rlim_t(768) << 20}}});
    EXPECT_EQ(memory.signal, 0);
    EXPECT_EQ(memory.exitCode, 1);
    EXPECT_EQ(memory.err, "Not enough memory for a picture of 16384x16384 pixels.\n");
    EXPECT_EQ(Describe(m_dir.path()), before);
#endif

    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        // Every write to /dev/full fails with ENOSPC. It is opened with the default O_WRONLY, and
        // it exists, so no O_CREAT is needed.
        const Outcome full = RunProgram(m_dir.path(), {option}, {.standardOutput = "/dev/full"});
        EXPECT_EQ(full.exitCode, 1);
        EXPECT_EQ(full.err, "quellbrook-statistics: Cannot write the output. No space left on device.\n");
    }
    // The totals' failure is the error report's line, as the summary's is.
    for (const bool csv : {false, true}) {
        SCOPED_TRACE(csv ? "--totals --csv" : "--totals");
        std::vector<std::string> arguments = {"--totals", "month", "x.txt"};
        if (csv)
            arguments.push_back("--csv");
        const Outcome full = RunProgram(m_dir.path(), arguments, {.standardOutput = "/dev/full"});
        EXPECT_EQ(full.exitCode, 1);
        EXPECT_EQ(full.err, "Cannot write the output. No space left on device.\n");
    }
}

TEST_F(OutputSafety, AFileTheUserMayNotWriteIsNotReplaced)
{
    std::optional<std::pair<uid_t, gid_t>> user;
    // Root ignores permission bits, so as root the run is made as the user "nobody".
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr)
            GTEST_SKIP() << "running as root, and there is no user 'nobody' to try as";
        user = {nobody->pw_uid, nobody->pw_gid};
        // A folder anyone may write to, so the refusal must come from the file's own read-only
        // mode and not from the folder.
        fs::permissions(m_dir.path(), fs::perms::all);
    }
    const fs::path target = m_dir.write("ro.png", "old");
    ::chmod(target.c_str(), 0444);
    if (user) {
        // The file then belongs to the user the program runs as, as the user's own read-only file
        // would.
        ASSERT_EQ(::chown(target.c_str(), user->first, user->second), 0);
    }
    const std::string before = Describe(m_dir.path());
    const Outcome result = RunProgram(m_dir.path(), {"--export", "ro.png", "x.txt"},
                                      {.changes = {{"XDG_RUNTIME_DIR", std::nullopt}}, .user = user});
    // The user may be unable to reach the program or this folder through its parents.
    if (result.exitCode == 126 || result.exitCode == 127)
        GTEST_SKIP() << "the program cannot be started as the user 'nobody' from this folder";
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Cannot write file \"" + target.string() + "\". Permission denied.\n");
    EXPECT_EQ(Describe(m_dir.path()), before);
}

TEST_F(OutputSafety, AStickyFolderSaysWhyItRefuses)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another user is made as root; not tried";
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        GTEST_SKIP() << "there is no user 'nobody' to try as";
    // A shared folder as /tmp is: anyone may add a file, and only its owner or the folder's may
    // rename or remove it. Root, the folder's owner here, ignores the bit, so the program runs as
    // another user.
    fs::permissions(m_dir.path(), fs::perms::all | fs::perms::sticky_bit);
    // Owner 0 makes the file another user's for "nobody". Its own uid makes it the user's file,
    // which may be replaced.
    const struct {
        const char* row;
        uid_t owner;
        int exitCode;
        std::string err;
    } cases[] = {
        {"another user's file", 0, 1,
         "Cannot write file \"" + path("shared.png").string() + "\". It is in a folder where only its owner may replace it.\n"},
        {"the user's own file", nobody->pw_uid, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const fs::path target = m_dir.write("shared.png", "old");
        ::chmod(target.c_str(), 0666);
        // A root-owned file gets group 0; the user's own gets that user's group.
        ASSERT_EQ(::chown(target.c_str(), c.owner, c.owner == 0 ? 0 : nobody->pw_gid), 0);
        const std::string before = Describe(m_dir.path());
        const Outcome result = RunProgram(m_dir.path(), {"--export", "shared.png", "x.txt"},
                                          {.changes = {{"XDG_RUNTIME_DIR", std::nullopt}}, .user = std::pair(nobody->pw_uid, nobody->pw_gid)});
        if (result.exitCode == 126 || result.exitCode == 127)
            GTEST_SKIP() << "the program cannot be started as the user 'nobody' from this folder";
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.err);
        if (c.exitCode == 0) {
            EXPECT_TRUE(IsPng(ReadWholeFile(target)));
            EXPECT_EQ(Strays(m_dir.path(), {"x.txt", "s.png", "shared.png"}), std::vector<std::string>{});
        } else {
            // Nothing changed, and the temporary file is gone.
            EXPECT_EQ(Describe(m_dir.path()), before);
        }
        // Removed so the next row makes its file afresh with its own owner.
        fs::remove(target);
    }
}

TEST_F(OutputSafety, EveryFailureIsOneLine)
{
    // A newline and an escape byte in the name must come out escaped, so the message cannot break
    // into lines or send terminal codes.
    const Outcome usage = RunProgram(m_dir.path(), {"--export", "a\nb\x1b.jpg", "x.txt"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.err, "quellbrook-statistics: The picture's name must end in .png, .svg or .pdf, not \"a\\nb\\x1b.jpg\"\n"
                         "Try 'quellbrook-statistics --help' for more.\n");
    const Outcome missing = RunProgram(m_dir.path(), {"--summary", "c\nd.txt"});
    EXPECT_EQ(missing.exitCode, 1);
    // The missing file's name keeps its newline escaped as "\n" in the message.
    EXPECT_EQ(missing.err, "Cannot open file \"" + m_dir.path().string() + "/c\\nd.txt\". No such file or directory.\n");
}

}  // namespace
