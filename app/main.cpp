#include "app/QtTranslations.h"
#include "ui/Batch.h"
#include "ui/DesktopIdentity.h"
#include "ui/RegionalSettings.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Exit statuses: 1 when the work failed (the file, the picture), 2 when the command line is wrong.
constexpr int Failure = 1;
constexpr int UsageFailure = 2;
constexpr int MaxImageSidePx = 16384;

// Without a display Qt prints a stack of plugin messages and aborts; one plain line says it better.
bool HasDisplay()
{
    const auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

void Print(std::FILE* stream, const QString& line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

struct CommandLine {
    enum class Mode { Window, Summary, ExportPng, Help, Version } mode = Mode::Window;
    QString file;
    QString out;
    QSize size{1280, 800};
};

struct Options {
    QCommandLineOption summary{QStringLiteral("summary"),
                               QStringLiteral("Print the three summary texts of FILE, one a line, and exit.")};
    QCommandLineOption exportPng{QStringLiteral("export-png"),
                                 QStringLiteral("Draw the chart of FILE as the window shows it, write it to OUT.png and exit."),
                                 QStringLiteral("OUT.png")};
    QCommandLineOption size{QStringLiteral("size"),
                            QStringLiteral("The picture's size for --export-png, from 1x1 to 16384x16384 (default 1280x800)."),
                            QStringLiteral("WxH")};
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Show the version and exit.")};
};

std::optional<QSize> ParseSize(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    if (size.width() < 1 || size.height() < 1 || size.width() > MaxImageSidePx || size.height() > MaxImageSidePx)
        return std::nullopt;
    return size;
}

// Reads the command line; throws std::runtime_error with the text to show when it makes no sense.
CommandLine Parse(QCommandLineParser& parser, const Options& options, const QStringList& arguments)
{
    if (!parser.parse(arguments))
        throw std::runtime_error(parser.errorText().toStdString());
    CommandLine command;
    if (parser.isSet(options.help)) {
        command.mode = CommandLine::Mode::Help;
        return command;
    }
    if (parser.isSet(options.version)) {
        command.mode = CommandLine::Mode::Version;
        return command;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        throw std::runtime_error("Only one file can be given");
    command.file = files.value(0);
    if (parser.isSet(options.summary) && parser.isSet(options.exportPng))
        throw std::runtime_error("--summary and --export-png cannot be given together");
    if (parser.isSet(options.size) && !parser.isSet(options.exportPng))
        throw std::runtime_error("--size is for --export-png only");
    if (parser.isSet(options.summary))
        command.mode = CommandLine::Mode::Summary;
    if (parser.isSet(options.exportPng)) {
        command.mode = CommandLine::Mode::ExportPng;
        command.out = parser.value(options.exportPng);
        if (parser.isSet(options.size)) {
            const QString text = parser.value(options.size);
            const std::optional<QSize> size = ParseSize(text);
            if (!size)
                throw std::runtime_error(("The size must be WIDTHxHEIGHT, each from 1 to 16384, not \"" + text + "\"").toStdString());
            command.size = *size;
        }
    }
    if (command.mode != CommandLine::Mode::Window && command.file.isEmpty())
        throw std::runtime_error("A statistics file is needed");
    return command;
}

// Runs --summary or --export-png. A failure prints the error report's text and returns Failure.
int RunBatch(const CommandLine& command)
{
    try {
        const RegionalSeparators separators = ReadRegionalSeparators();
        if (command.mode == CommandLine::Mode::Summary) {
            for (const QString& text : SummariseStatisticsFile(command.file, separators.decimal))
                Print(stdout, text);
            if (std::fflush(stdout) != 0)
                throw std::runtime_error(std::string("Cannot write the output: ") + std::strerror(errno));
        } else {
            SavePng(RenderStatisticsFile(command.file, command.size, separators), command.out);
        }
    } catch (const std::exception& e) {
        Print(stderr, ErrorReportText(FailureText(e)));
        return Failure;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const Options options;
    parser.setApplicationDescription(QStringLiteral(
        "Shows the daily earnings of a statistics file as a chart with their average, total and number of days.\n"
        "With FILE, the window opens and loads it. Exit status: 0 done, 1 the file or the picture failed, "
        "2 a wrong command line."));
    parser.addOptions({options.summary, options.exportPng, options.size, options.help, options.version});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The statistics file to load."), QStringLiteral("[FILE]"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUELLBROOK_VERSION));

    CommandLine command;
    std::optional<std::string> usageError;
    try {
        command = Parse(parser, options, arguments);
    } catch (const std::exception& e) {
        usageError = e.what();
    }

    if (!usageError && command.mode == CommandLine::Mode::Window) {
        if (!HasDisplay()) {
            std::fputs("quellbrook-statistics: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n",
                       stderr);
            return Failure;
        }
        QApplication application(argc, argv);
        // The file dialog and the message box speak the user's language, as the rest of the window does.
        installQtTranslations(application, QLocale());
        QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
        IdentifyToTheDesktop();
        TForm1 Form1;
        Form1.show();
        // As if chosen in the load dialog, which gives whole paths.
        if (!command.file.isEmpty())
            Form1.loadFileOnceShown(QFileInfo(command.file).absoluteFilePath());
        return QApplication::exec();
    }

    // The picture is drawn on the offscreen platform, so no display is needed; the other modes need
    // no platform at all.
    std::unique_ptr<QCoreApplication> application;
    if (!usageError && command.mode == CommandLine::Mode::ExportPng) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    if (usageError) {
        Print(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for more.")
                          .arg(QCoreApplication::applicationName(), ErrorReportText(QString::fromStdString(*usageError))));
        return UsageFailure;
    }
    switch (command.mode) {
    case CommandLine::Mode::Help:
        parser.showHelp(0);
    case CommandLine::Mode::Version:
        parser.showVersion();
    default:
        return RunBatch(command);
    }
}
