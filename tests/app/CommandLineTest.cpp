#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs `program` with no display at all and with the regional settings `locale` (the C locale
// when empty), and with the Qt platform `platform` when one is named.
Outcome RunProgram(const QStringList& arguments, const QString& runtimeDir, const QString& locale = {},
                   const QString& platform = {}, const QString& program = QStringLiteral(PROGRAM))
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE", "LC_ALL", "LC_NUMERIC"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), locale.isEmpty() ? QStringLiteral("C") : locale);
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // Qt warns on standard error without one; a desktop session always has it.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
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
// but for the line the writer was in the middle of: always the summary of its first N whole lines.
TEST_F(CommandLine, SummaryOfAFileBeingWrittenIsThatOfItsFirstWholeLines)
{
    // Every line is a day; its first part already holds a figure, so a line read before its end
    // would count a wrong figure.
    const auto lineHalves = [](int index) {
        return std::pair<std::string, std::string>("01.01.2026 $12345678901234567890 " + std::to_string(index % 997),
                                                   "." + std::to_string(index % 10) + "\r\n");
    };
    const auto firstLines = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            const auto [start, rest] = lineHalves(i);
            text += start + rest;
        }
        return text;
    };
    const QString growing = path(QStringLiteral("growing.txt"));
    // A file whose read takes some milliseconds, against the microseconds between a line's two
    // writes: a line is left out only if the file grows while it is read, so a writer held between
    // the halves of a line for longer than the whole read gets its half line counted, as a last line
    // without its end would be. The longer the read, the rarer that is.
    constexpr int LinesAtStart = 200000;
    {
        QFile file(growing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(firstLines(LinesAtStart)));
    }
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        const int fd = ::open(QFile::encodeName(growing).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        for (int i = LinesAtStart; fd >= 0 && !stop; ++i) {
            // Each half in a write of its own, so a reader may find the file ending inside a line.
            const auto [start, rest] = lineHalves(i);
            if (::write(fd, start.data(), start.size()) < 0 || ::write(fd, rest.data(), rest.size()) < 0)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (fd >= 0)
            ::close(fd);
    });
    std::vector<std::pair<int, QString>> results;
    for (int run = 0; run < 50; ++run) {
        const Outcome result = this->run({QStringLiteral("--summary"), growing});
        const qsizetype daysAt = result.out.lastIndexOf(QStringLiteral("Всего дней "));
        results.emplace_back(daysAt < 0 ? -1 : result.out.mid(daysAt + 11).trimmed().toInt(), result.out);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
    }
    stop = true;
    writer.join();
    // The copies of the first N lines, made by appending in the order of N.
    std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const QString copy = path(QStringLiteral("copy.txt"));
    int linesInCopy = 0;
    for (const auto& [days, out] : results) {
        SCOPED_TRACE(days);
        ASSERT_GE(days, LinesAtStart);
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        std::string more;
        for (; linesInCopy < days; ++linesInCopy) {
            const auto [start, rest] = lineHalves(linesInCopy);
            more += start + rest;
        }
        file.write(QByteArray::fromStdString(more));
        file.close();
        EXPECT_EQ(out, run({QStringLiteral("--summary"), copy}).out);
    }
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
