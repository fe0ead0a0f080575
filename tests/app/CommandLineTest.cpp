#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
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
    // Writes `text` as the file `name` in the folder, and gives its path.
    QString write(const QString& name, const QByteArray& text) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path(name);
    }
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

// What the specified view shows, the picture of the window's chart and the three texts beneath it,
// stays byte for byte what the program drew before the period views came: the pictures and texts
// in tests/app/data were made by that build, for the example and a generated file.
TEST_F(CommandLine, TheDefaultPictureAndTextsAreThoseOfTheBuildBeforeThePeriodViews)
{
    const QString data = QStringLiteral(TEST_DATA_DIR "/");
    const struct {
        QString file;
        QString picture;
        QString summary;
        QString locale;
    } cases[] = {
        {example, data + "earnings-default.png", data + "earnings-summary.txt", {}},
        {data + "generated-1000.txt", data + "generated-1000-default.png", data + "generated-1000-summary.txt", {}},
        {data + "generated-1000.txt", {}, data + "generated-1000-summary-ru.txt", QStringLiteral("ru_RU.UTF-8")},
    };
    const auto bytesOf = [](const QString& file) {
        QFile opened(file);
        EXPECT_TRUE(opened.open(QIODevice::ReadOnly)) << file.toStdString();
        return opened.readAll();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary.toStdString());
        const Outcome summary = run({QStringLiteral("--summary"), c.file}, c.locale);
        EXPECT_EQ(summary.exitCode, 0);
        EXPECT_EQ(summary.out.toUtf8(), bytesOf(c.summary));
        if (c.picture.isEmpty())
            continue;
        const Outcome picture = run({QStringLiteral("--export"), path(QStringLiteral("chart.png")), c.file}, c.locale);
        EXPECT_EQ(picture.exitCode, 0) << picture.err.toStdString();
        EXPECT_TRUE(bytesOf(path(QStringLiteral("chart.png"))) == bytesOf(c.picture)) << "the picture changed";
    }
}

// --average and --running-total draw what the window's menu draws: the average a second, blue line
// beside the red one; a value that is no window is a wrong command line naming the option.
// How many pixels of `image` are of `colour`: a line drawn in a colour of its own.
int PixelsOfColour(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    return count;
}

TEST_F(CommandLine, ThePictureOfTheAverageAndTheRunningTotal)
{
    const auto bluePixels = [](const QImage& image) { return PixelsOfColour(image, qRgb(0, 90, 200)); };
    const Outcome plain = run({QStringLiteral("--export"), path(QStringLiteral("plain.png")), example});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    const QImage plainImage(path(QStringLiteral("plain.png")));
    EXPECT_EQ(bluePixels(plainImage), 0);
    const Outcome average = run({QStringLiteral("--export"), path(QStringLiteral("average.png")), QStringLiteral("--average"),
                                 QStringLiteral("30"), example});
    ASSERT_EQ(average.exitCode, 0) << average.err.toStdString();
    EXPECT_GT(bluePixels(QImage(path(QStringLiteral("average.png")))), 50);
    const Outcome totals = run({QStringLiteral("--export"), path(QStringLiteral("totals.png")), QStringLiteral("--running-total"), example});
    ASSERT_EQ(totals.exitCode, 0) << totals.err.toStdString();
    EXPECT_FALSE(QImage(path(QStringLiteral("totals.png"))) == plainImage);

    const Outcome wrong = run({QStringLiteral("--export"), path(QStringLiteral("wrong.png")), QStringLiteral("--average=31"), example});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.startsWith(QStringLiteral("quellbrook-statistics: --average takes 7, 30 or 365, not \"31\"")))
        << wrong.err.toStdString();
    EXPECT_FALSE(files().contains(QStringLiteral("wrong.png")));
}

// --export --goal draws the goal's dashed line; a goal that is no number in the regional notation
// is a wrong command line, and no picture is written.
TEST_F(CommandLine, ThePictureOfTheGoal)
{
    const auto goalPixels = [](const QImage& image) { return PixelsOfColour(image, qRgb(224, 140, 0)); };
    const Outcome plain = run({QStringLiteral("--export"), path(QStringLiteral("plain.png")), example});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_EQ(goalPixels(QImage(path(QStringLiteral("plain.png")))), 0);
    for (const QString& goal : {QStringLiteral("120.5"), QStringLiteral("-5")}) {
        const Outcome withGoal = run({QStringLiteral("--export"), path(QStringLiteral("goal.png")), QStringLiteral("--goal"), goal, example});
        ASSERT_EQ(withGoal.exitCode, 0) << withGoal.err.toStdString();
        EXPECT_GT(goalPixels(QImage(path(QStringLiteral("goal.png")))), 100) << goal.toStdString();
    }
    // Where the regional separator is a full stop, a comma is none.
    for (const QString& goal : {QStringLiteral("1,5"), QStringLiteral("сто")}) {
        const Outcome wrong = run({QStringLiteral("--export"), path(QStringLiteral("wrong.png")), QStringLiteral("--goal"), goal, example});
        EXPECT_EQ(wrong.exitCode, 2);
        EXPECT_TRUE(wrong.err.contains(QStringLiteral("--goal takes a number, as 150 or 127.5, not \"") + goal + u'"'))
            << wrong.err.toStdString();
        EXPECT_FALSE(files().contains(QStringLiteral("wrong.png")));
    }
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

TEST_F(CommandLine, TotalsOfTheExampleByPeriod)
{
    // The example's 24 days are all in March 2026, Monday 2 to Saturday 28.
    const QStringList totals = {QStringLiteral("--totals"), QStringLiteral("month"), example};
    const Outcome dot = run(totals);
    EXPECT_EQ(dot.exitCode, 0);
    EXPECT_EQ(dot.out, "2026-03\t2026-03-01\t2026-03-31\t24\t3054.5\t127.270833333333\t87.5\t185.05\t\n");
    EXPECT_EQ(dot.err, "");
    const Outcome comma = run(totals, QStringLiteral("ru_RU.UTF-8"));
    EXPECT_EQ(comma.exitCode, 0);
    EXPECT_EQ(comma.out, "2026-03\t2026-03-01\t2026-03-31\t24\t3054,5\t127,270833333333\t87,5\t185,05\t\n");

    // Four weeks, the first and the last partial, with the change to the week before where both are
    // whole: the last week, which the days cover only to its Saturday, is compared with none.
    const Outcome weeks = run({QStringLiteral("--totals"), QStringLiteral("week"), example}, QStringLiteral("ru_RU.UTF-8"));
    EXPECT_EQ(weeks.exitCode, 0);
    EXPECT_EQ(weeks.out.toStdString(),
              "2026-W10\t2026-03-02\t2026-03-08\t6\t729,2\t121,533333333333\t87,5\t164,35\t\n"
              "2026-W11\t2026-03-09\t2026-03-15\t6\t777,2\t129,533333333333\t95,6\t178,4\t6,6\n"
              "2026-W12\t2026-03-16\t2026-03-22\t6\t747,3\t124,55\t88,9\t169,9\t-3,8\n"
              "2026-W13\t2026-03-23\t2026-03-29\t6\t800,8\t133,466666666667\t92,15\t185,05\t\n");

    // Weekdays from Monday 1 to Saturday 6, without calendar days; within a range of days.
    const Outcome weekdays = run({QStringLiteral("--totals"), QStringLiteral("weekday"), example, QStringLiteral("--from"),
                                  QStringLiteral("2026-03-09"), QStringLiteral("--to"), QStringLiteral("10.03.2026")});
    EXPECT_EQ(weekdays.exitCode, 0);
    EXPECT_EQ(weekdays.out, "1\t\t\t1\t132.1\t132.1\t132.1\t132.1\t\n2\t\t\t1\t101\t101\t101\t101\t\n");

    const Outcome csv = run({QStringLiteral("--totals"), QStringLiteral("quarter"), QStringLiteral("--csv"), example},
                            QStringLiteral("ru_RU.UTF-8"));
    EXPECT_EQ(csv.exitCode, 0);
    EXPECT_EQ(csv.out.toStdString(),
              "period,first day,last day,days,total,average,lowest,lowest day,highest,highest day,change in %\r\n"
              "2026-Q1,2026-01-01,2026-03-31,24,3054.5,127.270833333333,87.5,2026-03-06,185.05,2026-03-28,\r\n");
    EXPECT_EQ(csv.err, "");
}

// Lines without a day are in no period, and are counted on standard error; a file of such lines
// only has no totals. A wrong kind of period and --csv without --totals are wrong command lines.
TEST_F(CommandLine, TotalsSayWhatTheyCannotCount)
{
    const QString someDays = write(QStringLiteral("some-days.txt"), "01.03.2026 $12345678901234567890 10\n"
                                                                      "no day here $12345678901234567890 5\n"
                                                                      "2026-04-30 $12345678901234567890 n/a\n"
                                                                      "neither here $12345678901234567890 7\n");
    const Outcome some = run({QStringLiteral("--totals"), QStringLiteral("month"), someDays});
    EXPECT_EQ(some.exitCode, 0);
    EXPECT_EQ(some.out, "2026-03\t2026-03-01\t2026-03-31\t1\t10\t10\t10\t10\t\n"
                        "2026-04\t2026-04-01\t2026-04-30\t1\t0\t0\t\t\t-100.0\n");
    EXPECT_EQ(some.err, "2 lines have no day and are in no period.\n");

    const QString noDay = write(QStringLiteral("no-day.txt"), "no day here $12345678901234567890 5\n"
                                                              "\n"
                                                              "neither here $12345678901234567890 7\n"
                                                              "nor here $12345678901234567890 n/a\n");
    const QString oneWithout = write(QStringLiteral("one-without.txt"), "01.03.2026 $12345678901234567890 10\n"
                                                                        "no day here $12345678901234567890 5\n");
    // A file of one day has one period of every kind, the line without a day counted apart.
    for (const char* kind : {"week", "month", "quarter", "year", "weekday"}) {
        SCOPED_TRACE(kind);
        const Outcome one = run({QStringLiteral("--totals"), QString::fromLatin1(kind), oneWithout});
        EXPECT_EQ(one.exitCode, 0);
        EXPECT_EQ(one.out.count(QLatin1Char('\n')), 1) << one.out.toStdString();
        EXPECT_TRUE(one.out.endsWith("\t1\t10\t10\t10\t10\t\n")) << one.out.toStdString();
        EXPECT_EQ(one.err, "1 line has no day and is in no period.\n");
    }

    const QString tryHelp = QStringLiteral("\nTry 'quellbrook-statistics --help' for more.\n");
    const struct {
        const char* name;
        QStringList arguments;
        int exitCode;
        QString err;
    } cases[] = {
        {"a file without a day", {"--totals", "week", noDay}, 1, "3 lines have no day and are in no period.\n"},
        {"the same as CSV", {"--totals", "year", "--csv", noDay}, 1, "3 lines have no day and are in no period.\n"},
        {"one line without a day in the days asked for", {"--totals", "year", oneWithout, "--from", "02.03.2026"}, 1,
         "1 line has no day and is in no period.\n"},
        {"an empty file", {"--totals", "month", path("empty.txt")}, 1, "Invalid floating point operation.\n"},
        {"no line in the days asked for", {"--totals", "month", example, "--to", "01.03.2026"}, 1,
         "Invalid floating point operation.\n"},
        {"a missing file", {"--totals", "month", path("missing.txt")}, 1,
         "Cannot open file \"" + path("missing.txt") + "\". No such file or directory.\n"},
        {"a wrong kind of period", {"--totals", "fortnight", example}, 2,
         "quellbrook-statistics: --totals takes week, month, quarter, year or weekday, not \"fortnight\"" + tryHelp},
        {"CSV without the totals", {"--summary", "--csv", example}, 2, "quellbrook-statistics: --csv is for --totals only." + tryHelp},
        {"a year out of range", {"--totals", "year", "--from", "01.01.0999", example}, 2,
         "quellbrook-statistics: --from takes a day as dd.mm.yyyy or yyyy-mm-dd of the years 1000 to 9999, not \"01.01.0999\""
             + tryHelp},
        {"a day the calendar does not have", {"--summary", "--to", "31.02.2026", example}, 2,
         "quellbrook-statistics: --to takes a day of the calendar, and 31.02.2026 is none." + tryHelp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.toStdString(), c.err.toStdString());
    }
}

// What --summary --from FIRST --to LAST prints for a period, its three numbers as texts.
struct SummaryNumbers {
    QString average;
    QString total;
    QString days;
};

// A statistics file of `lines` lines on random days from 2026-10-01 on, mostly within five months,
// across the ISO week-year
// 2026-W53 and the turn of the year: days in no order, repeated and with gaps, some lines without
// a day (in either date form and without), without a figure ("n/a") or blank.
QByteArray RandomStatisticsFile(unsigned seed, int lines)
{
    std::mt19937 random(seed);
    const QDate start(2026, 10, 1);
    QByteArray text;
    for (int i = 0; i < lines; ++i) {
        // Mostly the next days of a run, at times a jump back or far ahead.
        const int spread = std::uniform_int_distribution(0, 9)(random) == 0 ? 450 : 150;
        const QDate day = start.addDays(std::uniform_int_distribution(0, spread)(random));
        const int kind = std::uniform_int_distribution(0, 19)(random);
        QByteArray figure = QByteArray::number(std::uniform_int_distribution(-5000, 30000)(random) / 100.0, 'f', 2);
        if (kind == 0)
            figure = "n/a";
        if (kind == 1) {
            text += "\r\n";
            continue;
        }
        const QByteArray date = kind == 2   ? QByteArray("no day")
                                : kind % 2 ? day.toString(QStringLiteral("yyyy-MM-dd")).toLatin1()
                                           : day.toString(QStringLiteral("dd.MM.yyyy")).toLatin1();
        text += date + " $ USD, 1234567890123: " + figure + "\r\n";
    }
    return text;
}

// The proof that --totals is the summary of every period: for random files in either locale, each
// week, month, quarter and year it prints has the days, total and average of --summary --from its
// first day --to its last, text for text; and the same within a range of days, whose first and
// last periods are cut to it.
TEST_F(CommandLine, TotalsOfEveryPeriodAreTheSummaryOfItsDays)
{
    const auto summaryOf = [&](const QString& file, const QString& from, const QString& to, const QString& locale) {
        const Outcome summary = run({QStringLiteral("--summary"), file, QStringLiteral("--from"), from, QStringLiteral("--to"), to}, locale);
        EXPECT_EQ(summary.exitCode, 0) << summary.err.toStdString();
        const QStringList lines = summary.out.split(QLatin1Char('\n'));
        if (lines.size() != 4)
            return SummaryNumbers{};
        return SummaryNumbers{lines[0].section(QLatin1Char(' '), 2, 2), lines[1].section(QLatin1Char(' '), 2, 2),
                              lines[2].section(QLatin1Char(' '), 2, 2)};
    };
    int periodsCompared = 0;
    for (const auto& [seed, locale] : {std::pair{35u, QString()}, std::pair{3501u, QStringLiteral("ru_RU.UTF-8")}}) {
        const QString file = path(QStringLiteral("random-%1.txt").arg(seed));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(RandomStatisticsFile(seed, 300));
        // The ends of the range below have a line each, so a range that left out an end would show.
        out.write("18.11.2026 $ USD, 1234567890123: 11.18\r\n2027-02-17 $ USD, 1234567890123: 2.17\r\n");
        out.close();
        {
            for (const char* kind : {"week", "month", "quarter", "year"}) {
                for (const bool limited : {false, true}) {
                    SCOPED_TRACE(QStringLiteral("seed %1, locale '%2', %3%4").arg(seed).arg(locale, kind, limited ? " within days" : "").toStdString());
                    // A range that cuts weeks, months, quarters and the year at both ends.
                    const QString from = QStringLiteral("2026-11-18");
                    const QString to = QStringLiteral("2027-02-17");
                    QStringList arguments = {QStringLiteral("--totals"), QString::fromLatin1(kind), file};
                    if (limited)
                        arguments << QStringLiteral("--from") << from << QStringLiteral("--to") << to;
                    const Outcome totals = run(arguments, locale);
                    EXPECT_EQ(totals.exitCode, 0);
                    EXPECT_TRUE(totals.err.endsWith("lines have no day and are in no period.\n")) << totals.err.toStdString();
                    QStringList rows = totals.out.split(QLatin1Char('\n'));
                    ASSERT_EQ(rows.takeLast(), QString());
                    ASSERT_GE(rows.size(), 2);
                    QString before;
                    for (const QString& row : rows) {
                        const QStringList fields = row.split(QLatin1Char('\t'));
                        ASSERT_EQ(fields.size(), 9) << row.toStdString();
                        EXPECT_LT(before, fields[1]) << "periods in time order";
                        before = fields[1];
                        const QString first = limited ? std::max(fields[1], from) : fields[1];
                        const QString last = limited ? std::min(fields[2], to) : fields[2];
                        const SummaryNumbers summary = summaryOf(file, first, last, locale);
                        EXPECT_EQ(fields[3], summary.days) << row.toStdString();
                        EXPECT_EQ(fields[4], summary.total) << row.toStdString();
                        EXPECT_EQ(fields[5], summary.average) << row.toStdString();
                        ++periodsCompared;
                    }
                }
            }
        }
    }
    EXPECT_GT(periodsCompared, 100);
}

// --summary --goal: its fourth line counts the lines whose figure is at or above the goal, which a
// count straight from the file's figure texts gives too, in either locale and with the goal written
// with either separator; the three lines before it are those of --summary alone.
TEST_F(CommandLine, TheSummarysGoalLineCountsTheFiguresAtOrAboveIt)
{
    int filesCompared = 0;
    for (const auto& [seed, locale, goal] : {std::tuple{36u, QString(), QStringLiteral("120.5")},
                                             std::tuple{3601u, QStringLiteral("ru_RU.UTF-8"), QStringLiteral("120.5")},
                                             std::tuple{3602u, QStringLiteral("ru_RU.UTF-8"), QStringLiteral("-7,25")}}) {
        SCOPED_TRACE(QStringLiteral("seed %1, locale '%2', goal %3").arg(seed).arg(locale, goal).toStdString());
        const char separator = locale.isEmpty() ? '.' : ',';
        // The figures in the locale's own notation, so that the summary reads them; a line at the goal.
        QByteArray text;
        for (QByteArray line : (RandomStatisticsFile(seed, 400) + "01.12.2026 $ USD, 1234567890123: 120.50\r\n01.12.2026 $ USD, 1234567890123: -7.25\r\n").split('\n')) {
            const qsizetype figure = line.lastIndexOf(": ");
            if (figure >= 0)
                line = line.left(figure) + line.mid(figure).replace('.', separator);
            text += line + '\n';
        }
        text.chop(1);
        const QString file = path(QStringLiteral("goal-%1.txt").arg(seed));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        out.close();

        const double goalValue = QString(goal).replace(u',', u'.').toDouble();
        int days = 0;
        int reached = 0;
        for (const QByteArray& line : text.split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            ++days;
            bool isNumber = false;
            const double figure = line.mid(line.lastIndexOf(": ") + 2).trimmed().replace(separator, '.').toDouble(&isNumber);
            reached += isNumber && figure >= goalValue ? 1 : 0;
        }
        const Outcome plain = run({QStringLiteral("--summary"), file}, locale);
        const Outcome withGoal = run({QStringLiteral("--summary"), file, QStringLiteral("--goal"), goal}, locale);
        ASSERT_EQ(withGoal.exitCode, 0) << withGoal.err.toStdString();
        QStringList lines = withGoal.out.split(u'\n');
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines.mid(0, 3).join(u'\n') + u'\n', plain.out);
        EXPECT_EQ(lines[2], QStringLiteral("Всего дней %1").arg(days));
        EXPECT_EQ(lines[3], QStringLiteral("Не ниже цели: %1 из %2 дней (%3 %)").arg(reached).arg(days).arg(std::lround(100.0 * reached / days)));
        EXPECT_GT(reached, 0);
        EXPECT_LT(reached, days);
        ++filesCompared;
    }
    EXPECT_EQ(filesCompared, 3);
    // Where the regional separator is a full stop, a comma is none.
    const Outcome comma = run({QStringLiteral("--summary"), path(QStringLiteral("goal-36.txt")), QStringLiteral("--goal"), QStringLiteral("1,5")});
    EXPECT_EQ(comma.exitCode, 2);
    EXPECT_TRUE(comma.err.contains(QStringLiteral("--goal takes a number, as 150 or 127.5, not \"1,5\""))) << comma.err.toStdString();
}

// --csv read back by a second program, Python's csv module, holds the fields of the tab-separated
// lines, numbers with a full stop where the lines have the regional separator.
TEST_F(CommandLine, TotalsAsCsvReadBackAreTheTabSeparatedLines)
{
    const QString file = path(QStringLiteral("random.txt"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(RandomStatisticsFile(7, 200));
    out.close();
    QStringList arguments = {QStringLiteral(TOTALS_CSV_SCRIPT), QStringLiteral(",")};
    for (const char* kind : {"week", "month", "weekday"}) {
        SCOPED_TRACE(kind);
        const Outcome lines = run({QStringLiteral("--totals"), QString::fromLatin1(kind), file}, QStringLiteral("ru_RU.UTF-8"));
        const Outcome csv = run({QStringLiteral("--totals"), QString::fromLatin1(kind), QStringLiteral("--csv"), file},
                                QStringLiteral("ru_RU.UTF-8"));
        ASSERT_EQ(lines.exitCode, 0);
        ASSERT_EQ(csv.exitCode, 0);
        EXPECT_EQ(csv.err, lines.err);
        for (const auto& [extension, text] : {std::pair{"csv", csv.out}, std::pair{"tsv", lines.out}}) {
            arguments << path(QStringLiteral("%1.%2").arg(QLatin1String(kind), QLatin1String(extension)));
            QFile written(arguments.back());
            ASSERT_TRUE(written.open(QIODevice::WriteOnly));
            written.write(text.toUtf8());
        }
    }
    QProcess python;
    python.start(QStringLiteral("python3"), arguments);
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().toStdString(), "3 tables: rows equal\n");
}

// A file that a writer appends to while it is read is totalled as --summary reads it: as it stood,
// but for the line the writer was in the middle of.
TEST_F(CommandLine, TotalsOfAFileBeingWrittenAreThoseOfItsFirstWholeLines)
{
    const QByteArray wholeLines = "01.01.2026 $12345678901234567890 12.5\r\n02.01.2026 $12345678901234567890 7\r\n";
    const QByteArray firstPart = "03.01.2026 $12345678901234567890 1000";
    const QString growing = write(QStringLiteral("growing.txt"), wholeLines + firstPart);
    const QString whole = write(QStringLiteral("whole.txt"), wholeLines);
    const QStringList totals = {QStringLiteral("--totals"), QStringLiteral("month")};
    const Outcome held = RunHeldAtFirstRead(totals + QStringList{growing}, path(QStringLiteral("runtime")), growing, [&] {
        QFile file(growing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(".5\r\n");
    });
    EXPECT_EQ(held.exitCode, 0);
    EXPECT_EQ(held.err, "");
    EXPECT_EQ(held.out.toStdString(), run(totals + QStringList{whole}).out.toStdString());
    EXPECT_EQ(held.out, "2026-01\t2026-01-01\t2026-01-31\t2\t19.5\t9.75\t7\t12.5\t\n");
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
    for (const char* option : {"--summary", "--totals <week|month|quarter|year|weekday>", "--csv", "--export-png <OUT.png>",
                               "--size <WxH>", "--version", "[FILE]"})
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
