#include "app/BatchModes.h"

#include "ui/Batch.h"
#include "ui/ErrorReport.h"
#include "ui/RegionalSettings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

void PrintLine(std::FILE* stream, const QString& line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

int ReportFailure(const std::exception& failure)
{
    PrintLine(stderr, ErrorReportText(FailureText(failure)));
    return ExitFailure;
}

}  // namespace

int ReportUsageError(const std::string& error)
{
    PrintLine(stderr, QStringLiteral("quellbrook-statistics: %1\nTry 'quellbrook-statistics --help' for more.")
                          .arg(ErrorReportText(QString::fromLocal8Bit(error.c_str()))));
    return ExitUsage;
}

int RunSummary(const CommandLine& command)
{
    try {
        const RegionalSeparators separators = ReadRegionalSeparators();
        for (const QString& text : SummariseStatisticsFile(command.file, separators.decimal))
            PrintLine(stdout, text);
        if (std::fflush(stdout) != 0)
            throw std::runtime_error(std::string("Cannot write the output. ") + std::strerror(errno));
    } catch (const std::exception& e) {
        return ReportFailure(e);
    }
    return 0;
}

int RunExport(const CommandLine& command)
{
    const bool toStandardOutput = command.out == StandardOutputName;
    // Refused before anything is read or written: a picture never replaces the statistics file,
    // nor a pipe, a device or a socket.
    if (!toStandardOutput) {
        switch (CheckPictureTarget(command.out, command.file)) {
        case PictureTarget::IsTheStatisticsFile:
            return ReportUsageError("The picture would replace the statistics file \"" + ShownPath(command.out).string() + "\"");
        case PictureTarget::NotARegularFile:
            PrintLine(stderr, ErrorReportText(QStringLiteral("Cannot write file \"%1\". It is not a regular file")
                                                  .arg(QString::fromLocal8Bit(ShownPath(command.out).c_str()))));
            return ExitFailure;
        case PictureTarget::Writable:
            break;
        }
    }
    try {
        const QByteArray picture = ExportStatisticsFile(command.file, command.format, command.size, ReadRegionalSeparators());
        if (toStandardOutput)
            WriteToStandardOutput(picture);
        else
            WriteFileWhole(command.out, picture);
    } catch (const std::exception& e) {
        return ReportFailure(e);
    }
    return 0;
}
