#include "app/BatchModes.h"

#include "chart/ChartPicture.h"
#include "chart/LineSeries.h"
#include "batch/Batch.h"
#include "batch/ErrorReport.h"
#include "batch/RegionalSettings.h"
#include "output/OutputFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <future>
#include <system_error>
#include <stdexcept>

namespace {

void PrintLine(std::FILE* stream, const QString& line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

// A failure's one line on standard error: names and values from outside, a newline among them,
// are shown escaped, so that every failure stays one line.
void PrintFailureLine(const QString& line)
{
    PrintLine(stderr, QString::fromStdString(EscapeControlCharacters(line.toStdString())));
}

int ReportFailure(const std::exception& failure)
{
    PrintFailureLine(ErrorReportText(FailureText(failure)));
    return ExitFailure;
}

// An allocation failure, named for what the memory was for, as one line instead of "std::bad_alloc".
[[noreturn]] void ThrowNotEnoughMemory(const std::string& forWhat)
{
    throw std::runtime_error("Not enough memory for " + forWhat);
}

std::string StatisticsFileText(const std::string& file)
{
    return "the statistics file \"" + ShownPath(file).string() + "\"";
}

}  // namespace

std::string EscapeControlCharacters(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (c == '\r') {
            escaped += "\\r";
        } else {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            escaped += code;
        }
    }
    return escaped;
}

int ReportUsageError(const std::string& error)
{
    const QString message = ErrorReportText(QString::fromLocal8Bit(EscapeControlCharacters(error).c_str()));
    PrintLine(stderr, QStringLiteral("quellbrook-statistics: %1\nTry 'quellbrook-statistics --help' for more.").arg(message));
    return ExitUsage;
}

int RunSummary(const CommandLine& command)
{
    try {
        const RegionalSeparators separators = ReadRegionalSeparators();
        QStringList texts;
        try {
            texts = SummariseStatisticsFile(command.file, separators.decimal,
                                            command.daysLimited ? std::optional(command.days) : std::nullopt);
        } catch (const std::bad_alloc&) {
            ThrowNotEnoughMemory(StatisticsFileText(command.file));
        }
        for (const QString& text : texts)
            PrintLine(stdout, text);
        if (std::fflush(stdout) != 0)
            throw std::runtime_error(std::string("Cannot write the output. ") + std::strerror(errno));
    } catch (const std::exception& e) {
        return ReportFailure(e);
    }
    return 0;
}

struct ExportRun::Loading {
    RegionalSeparators separators;
    LineSeries series;
    std::future<void> points;
};

ExportRun::ExportRun(const CommandLine& command)
    : m_command(command)
{
    // Refused before anything is read or written: a picture never replaces the statistics file,
    // nor a pipe, a device or a socket. The target is looked at again as the picture is written.
    if (const std::optional<FileIdentity> statistics = IdentityOfFile(command.file))
        m_statisticsFile.push_back(*statistics);
    m_refusedStatus = WithOutputRefusals([&] {
        if (command.out == StandardOutputName)
            CheckStandardOutput(m_statisticsFile);
        else
            CheckOutputTarget(command.out, m_statisticsFile);
    });
    if (m_refusedStatus != 0)
        return;
    m_loading = std::make_unique<Loading>();
    m_loading->separators = ReadRegionalSeparators();
    Loading& loading = *m_loading;
    const auto load = [&loading, file = command.file, dates = command.xLabelsAreDates] {
        LoadStatisticsPoints(loading.series, file, loading.separators.decimal, dates ? LineDays::Read : LineDays::Skip);
    };
    try {
        loading.points = std::async(std::launch::async, load);
    } catch (const std::system_error&) {
        // No thread to be had: the file is read when the picture is asked for.
        loading.points = std::async(std::launch::deferred, load);
    }
}

ExportRun::~ExportRun()
{
    // The reading thread uses the series: it ends before they go.
    if (m_loading && m_loading->points.valid())
        m_loading->points.wait();
}

int ExportRun::WithOutputRefusals(const std::function<void()>& step) const
{
    try {
        step();
    } catch (const OutputError& e) {
        if (e.reason() != OutputError::Reason::IsProtected)
            return ReportFailure(e);
        if (m_command.out == StandardOutputName)
            return ReportUsageError("Standard output is the statistics file \"" + ShownPath(m_command.file).string()
                                    + "\": the picture would replace it");
        return ReportUsageError("The picture would replace the statistics file \"" + ShownPath(m_command.out).string() + "\"");
    }
    return 0;
}

int ExportRun::finish()
{
    if (!m_loading)
        return m_refusedStatus;
    QByteArray picture;
    try {
        try {
            m_loading->points.get();
        } catch (const std::bad_alloc&) {
            ThrowNotEnoughMemory(StatisticsFileText(m_command.file));
        }
        try {
            picture = EncodePicture(StatisticsPicture(m_loading->series, m_loading->separators, m_command.xLabelsAreDates),
                                    m_command.format,
                                    m_command.size);
        } catch (const std::bad_alloc&) {
            ThrowNotEnoughMemory("a picture of " + std::to_string(m_command.size.width) + "x"
                                 + std::to_string(m_command.size.height) + " pixels");
        }
    } catch (const std::exception& e) {
        return ReportFailure(e);
    }
    // Whatever the statistics file's name leads to now is protected too: it may have been replaced
    // while it was read.
    if (const std::optional<FileIdentity> statistics = IdentityOfFile(m_command.file))
        m_statisticsFile.push_back(*statistics);
    const std::string_view bytes(picture.constData(), static_cast<std::size_t>(picture.size()));
    try {
        if (const int refused = WithOutputRefusals([&] {
                if (m_command.out == StandardOutputName) {
                    CheckStandardOutput(m_statisticsFile);
                    WriteAllTo(STDOUT_FILENO, bytes, "Cannot write the picture to standard output");
                } else {
                    WriteOutputFile(m_command.out, bytes, m_statisticsFile);
                }
            }))
            return refused;
    } catch (const std::exception& e) {
        return ReportFailure(e);
    }
    return 0;
}
