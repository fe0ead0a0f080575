#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// The environment of a run with no display at all and with the regional settings `locale` (the C
// locale when empty), and with the Qt platform `platform` when one is named.
QProcessEnvironment ProgramEnvironment(const QString& runtimeDir, const QString& locale = {}, const QString& platform = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE", "LC_ALL", "LC_NUMERIC"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), locale.isEmpty() ? QStringLiteral("C") : locale);
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // Qt warns on standard error without one; a desktop session always has it.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    return environment;
}

// Runs `program` in ProgramEnvironment(runtimeDir, locale, platform).
Outcome RunProgram(const QStringList& arguments, const QString& runtimeDir, const QString& locale = {},
                   const QString& platform = {}, const QString& program = QStringLiteral(PROGRAM))
{
    QProcess process;
    process.setProcessEnvironment(ProgramEnvironment(runtimeDir, locale, platform));
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Runs the command as RunProgram does, but holds it, by tracing its system calls, as it enters its
// first read of `file`, while `atRead` acts. The command is one static program, which a preloaded
// pause point cannot hold. Only the traced thread is held; a small file is read on the main one.
Outcome RunHeldAtFirstRead(const QStringList& arguments, const QString& runtimeDir, const QString& file,
                           const std::function<void()>& atRead)
{
    // Everything the child needs is made before the fork.
    std::vector<std::string> texts{PROGRAM};
    for (const QString& argument : arguments)
        texts.push_back(QFile::encodeName(argument).toStdString());
    const std::size_t argumentCount = texts.size();
    for (const QString& variable : ProgramEnvironment(runtimeDir).toStringList())
        texts.push_back(variable.toStdString());
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (std::size_t i = 0; i < texts.size(); ++i)
        (i < argumentCount ? argv : envp).push_back(texts[i].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const std::string wanted = std::filesystem::canonical(QFile::encodeName(file).toStdString()).string();

    Outcome outcome;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return outcome;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    int status = 0;
    // The child stops once its program is loaded; from there every system call stops it twice.
    bool held = false;
    if (::waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        ::ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(long{PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL}));
        int passedOn = 0;
        while (!held && ::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(long{passedOn})) == 0
               && ::waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
            // A stop for a signal of the program's own hands the signal on.
            passedOn = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
            if (passedOn != 0)
                continue;
            __ptrace_syscall_info info{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info) <= 0
                || info.op != PTRACE_SYSCALL_INFO_ENTRY || info.entry.nr != SYS_pread64)
                continue;
            std::filesystem::path descriptor = "/proc";
            descriptor /= std::to_string(child);
            descriptor /= "fd";
            descriptor /= std::to_string(info.entry.args[0]);
            std::error_code error;
            if (std::filesystem::read_symlink(descriptor, error).string() != wanted)
                continue;
            held = true;
            atRead();
            ::ptrace(PTRACE_DETACH, child, nullptr, nullptr);
        }
    }
    EXPECT_TRUE(held) << "the command never read " << wanted;
    if (!held)
        ::kill(child, SIGKILL);
    const auto readAll = [](int fd) {
        QByteArray bytes;
        char buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
            if (got > 0)
                bytes.append(buffer, got);
            else if (errno != EINTR)
                break;
        }
        ::close(fd);
        return QString::fromUtf8(bytes);
    };
    outcome.out = readAll(out[0]);
    outcome.err = readAll(err[0]);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status));
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("runtime")));
        QFile::setPermissions(path(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile empty(path(QStringLiteral("empty.txt")));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    Outcome run(const QStringList& arguments, const QString& locale = {}) const
    {
        return RunProgram(arguments, path(QStringLiteral("runtime")), locale);
    }
    // Every file in the folder, so a test sees a picture or a temporary left behind.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_dir;
    const QString example = QStringLiteral(EXAMPLES_DIR "/earnings.txt");
};

TEST_F(CommandLine, SummaryPrintsTheThreeTextsWithTheRegionalSeparator)
{
    const Outcome dot = run({QStringLiteral("--summary"), example});
    EXPECT_EQ(dot.exitCode, 0);
    EXPECT_EQ(dot.out, "Средний заработок 127.270833333333 $\nВсего заработано 3054.5 $\nВсего дней 24\n");
    EXPECT_EQ(dot.err, "");

    const Outcome comma = run({example, QStringLiteral("--summary")}, QStringLiteral("ru_RU.UTF-8"));
    EXPECT_EQ(comma.exitCode, 0);
    EXPECT_EQ(comma.out, "Средний заработок 127,270833333333 $\nВсего заработано 3054,5 $\nВсего дней 24\n");
    EXPECT_EQ(comma.err, "");
}

TEST_F(CommandLine, SummaryOfARangeOfDays)
{
    // 10, 11 and 12 March earned 101, 119.85 and 95.60.
    const Outcome days = run({QStringLiteral("--summary"), example, QStringLiteral("--from"), QStringLiteral("10.03.2026"),
                              QStringLiteral("--to"), QStringLiteral("2026-03-12")});
    EXPECT_EQ(days.exitCode, 0);
    EXPECT_EQ(days.out, "Средний заработок 105.483333333333 $\nВсего заработано 316.45 $\nВсего дней 3\n");
    EXPECT_EQ(days.err, "");

    // No line in the range: the empty file's report.
    const Outcome none = run({QStringLiteral("--summary"), example, QStringLiteral("--to"), QStringLiteral("01.03.2026")});
    const Outcome empty = run({QStringLiteral("--summary"), path(QStringLiteral("empty.txt"))});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, empty.err);
    EXPECT_EQ(empty.exitCode, 1);
}

TEST_F(CommandLine, AFailedLoadPrintsTheErrorReportAndLeavesNoPicture)
{
    const QString missing = path(QStringLiteral("missing.txt"));
    const QString out = path(QStringLiteral("out.png"));
    struct FailureCase {
        const char* name;
        QStringList arguments;
        QString err;
    };
    const FailureCase cases[] = {
        {"summary of a missing file", {"--summary", missing}, "Cannot open file \"" + missing + "\". No such file or directory.\n"},
        {"summary of an empty file", {"--summary", path("empty.txt")}, "Invalid floating point operation.\n"},
        {"picture of a missing file", {"--export-png", out, missing}, "Cannot open file \"" + missing + "\". No such file or directory.\n"},
        {"picture of an empty file", {"--export-png", out, path("empty.txt")}, "Invalid floating point operation.\n"},
        {"picture into a missing folder", {"--export-png", path("no-folder/out.png"), example},
         "Cannot write file \"" + path("no-folder/out.png") + "\". No such file or directory.\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(files(), QStringList{"empty.txt"});
    }
}

// A file that a writer keeps appending to is summarised as it stood when the command opened it,
// but for the line the writer was in the middle of: the summary of its first whole lines. The
// command is held at its first read of the file while the writer finishes that line.
TEST_F(CommandLine, SummaryOfAFileBeingWrittenIsThatOfItsFirstWholeLines)
{
    const QByteArray wholeLines = "01.01.2026 $12345678901234567890 12.5\r\n02.01.2026 $12345678901234567890 7\r\n";
    // The unfinished line's first part already holds a figure, so a line read before its end would
    // count a wrong figure.
    const QByteArray firstPart = "03.01.2026 $12345678901234567890 1000";
    const QByteArray rest = ".5\r\n";
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path(name);
    };
    const QString growing = write(QStringLiteral("growing.txt"), wholeLines + firstPart);
    const QString whole = write(QStringLiteral("whole.txt"), wholeLines);
    const QString unfinished = write(QStringLiteral("unfinished.txt"), wholeLines + firstPart);

    const Outcome held = RunHeldAtFirstRead({QStringLiteral("--summary"), growing}, path(QStringLiteral("runtime")), growing, [&] {
        QFile file(growing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(rest);
    });
    EXPECT_EQ(held.exitCode, 0);
    EXPECT_EQ(held.err, "");
    EXPECT_EQ(held.out.toStdString(), run({QStringLiteral("--summary"), whole}).out.toStdString());
    // A file that does not grow keeps its last line without an end, so the held run did tell the two
    // apart.
    EXPECT_NE(held.out.toStdString(), run({QStringLiteral("--summary"), unfinished}).out.toStdString());
}

TEST_F(CommandLine, ExportWritesAPictureOfTheSizeAsked)
{
    struct SizeCase {
        const char* name;
        QStringList arguments;
        QSize size;
    };
    const SizeCase cases[] = {
        {"default size", {}, {1280, 800}},
        {"size asked", {"--size", "320x200"}, {320, 200}},
        {"smallest", {"--size", "1x1"}, {1, 1}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = path(QStringLiteral("chart.png"));
        const Outcome result = run(QStringList{"--export-png", out} << c.arguments << example);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        QImageReader reader(out);
        EXPECT_EQ(reader.format(), "png");
        EXPECT_EQ(reader.size(), c.size);
        EXPECT_EQ(files(), (QStringList{"chart.png", "empty.txt"}));
        QFile::remove(out);
    }
}

TEST_F(CommandLine, AWrongCommandLineSaysWhatIsWrong)
{
    const QString out = path(QStringLiteral("out.png"));
    const QString tryHelp = QStringLiteral("\nTry 'quellbrook-statistics --help' for more.\n");
    const auto badSize = [](const char* size) {
        return QStringLiteral("quellbrook-statistics: The size must be WIDTHxHEIGHT, each from 1 to 16384, not \"%1\"").arg(size);
    };
    struct UsageCase {
        const char* name;
        QStringList arguments;
        QString err;
    };
    const UsageCase cases[] = {
        {"size without a height", {"--export-png", out, "--size", "12x", example}, badSize("12x")},
        {"size of zero", {"--export-png", out, "--size", "0x10", example}, badSize("0x10")},
        {"size too large", {"--export-png", out, "--size", "16385x10", example}, badSize("16385x10")},
        {"size in words", {"--export-png", out, "--size", "wide", example}, badSize("wide")},
        {"size without a picture", {"--size", "10x10", example}, "quellbrook-statistics: --size is for --export and --export-png only."},
        {"picture without a file", {"--export-png", out}, "quellbrook-statistics: A statistics file is needed."},
        {"two files", {"--summary", example, example}, "quellbrook-statistics: Only one file can be given."},
        {"unknown option", {"--sumary", example}, "quellbrook-statistics: Unknown option 'sumary'."},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err + tryHelp);
        EXPECT_EQ(files(), QStringList{"empty.txt"});
    }
}

TEST_F(CommandLine, HelpAndVersionNeedNoDisplay)
{
    const Outcome version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "quellbrook-statistics " QUELLBROOK_VERSION "\n");

    const Outcome help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--summary", "--export-png <OUT.png>", "--size <WxH>", "--version", "[FILE]"})
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;

    const Outcome window = run({example});
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_TRUE(window.err.contains("no display")) << window.err.toStdString();
}

TEST_F(CommandLine, TheWindowIsAProgramOfItsOwnThatTheCommandStarts)
{
    // Only the window's program tries the platform, and names it when it cannot be had.
    const QString platform = QStringLiteral("no-such-platform");
    const Outcome window = RunProgram({example}, path(QStringLiteral("runtime")), {}, platform);
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_TRUE(window.err.startsWith("quellbrook-statistics: cannot open the window:")) << window.err.toStdString();
    EXPECT_TRUE(window.err.contains(platform)) << window.err.toStdString();

    // A command without its window program says so in one line.
    const QString alone = path(QStringLiteral("quellbrook-statistics"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PROGRAM), alone));
    const Outcome missing = RunProgram({example}, path(QStringLiteral("runtime")), {}, platform, alone);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err.count(QLatin1Char('\n')), 1) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.startsWith("quellbrook-statistics: cannot start the window: ")) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.contains("No such file or directory")) << missing.err.toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
