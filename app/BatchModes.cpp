#include "app/BatchModes.h"

#include "chart/ChartPicture.h"
#include "chart/LineSeries.h"
#include "ui/Batch.h"
#include "ui/ErrorReport.h"
#include "ui/RegionalSettings.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <exception>
#include <future>
#include <system_error>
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

struct ExportRun::Loading {
    RegionalSeparators separators;
    LineSeries series;
    std::future<void> points;
};

void PrepareBatchHeap()
{
    constexpr int HeapBlocksUpTo = 32 << 20;
    constexpr int HeapStep = 16 << 20;
    constexpr std::uintptr_t HugePageBytes = std::uintptr_t(2) << 20;
    // One heap for every thread, so that the huge pages below serve them all; blocks that would
    // each have had fresh pages mapped for them come from it; it grows in large steps and is never
    // given back, as the run is short.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, HeapBlocksUpTo);
    mallopt(M_TRIM_THRESHOLD, 2 * HeapStep);
    mallopt(M_TOP_PAD, HeapStep);
    void* const start = sbrk(0);
    // A block larger than the heap's free top makes it grow by the step now.
    std::free(std::malloc(HugePageBytes));
    void* const end = sbrk(0);
    if (start == reinterpret_cast<void*>(-1) || end == reinterpret_cast<void*>(-1))
        return;
    const auto before = reinterpret_cast<std::uintptr_t>(start);
    const auto after = reinterpret_cast<std::uintptr_t>(end);
    const std::uintptr_t from = (before + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    const std::uintptr_t to = after / HugePageBytes * HugePageBytes;
    // Advice only: where the kernel declines it, the heap keeps its ordinary pages.
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

ExportRun::ExportRun(const CommandLine& command)
    : m_command(command)
{
    // Refused before anything is read or written: a picture never replaces the statistics file,
    // nor a pipe, a device or a socket.
    if (command.out != StandardOutputName) {
        switch (CheckPictureTarget(command.out, command.file)) {
        case PictureTarget::IsTheStatisticsFile:
            m_refusedStatus = ReportUsageError("The picture would replace the statistics file \""
                                               + ShownPath(command.out).string() + "\"");
            return;
        case PictureTarget::NotARegularFile:
            PrintLine(stderr, ErrorReportText(QStringLiteral("Cannot write file \"%1\". It is not a regular file")
                                                  .arg(QString::fromLocal8Bit(ShownPath(command.out).c_str()))));
            m_refusedStatus = ExitFailure;
            return;
        case PictureTarget::Writable:
            break;
        }
    }
    m_loading = std::make_unique<Loading>();
    m_loading->separators = ReadRegionalSeparators();
    Loading& loading = *m_loading;
    const auto load = [&loading, file = command.file] {
        LoadStatisticsPoints(loading.series, file, loading.separators.decimal);
        // The fonts' configuration (some fifty files of XML) is read here too, while Qt starts,
        // instead of when the first text is measured: Qt finds it read. Measured on a 1k-line file:
        // 2 to 3 ms of the picture's 55.
        FcInit();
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

int ExportRun::finish()
{
    if (!m_loading)
        return m_refusedStatus;
    try {
        m_loading->points.get();
        const QByteArray picture =
            EncodePicture(StatisticsPicture(m_loading->series, m_loading->separators), m_command.format, m_command.size);
        if (m_command.out == StandardOutputName)
            WriteToStandardOutput(picture);
        else
            WriteFileWhole(m_command.out, picture);
    } catch (const std::exception& e) {
        return ReportFailure(e);
    }
    return 0;
}
