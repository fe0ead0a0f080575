#include "app/PictureMode.h"

#include "app/BatchModes.h"
#include "batch/Batch.h"
#include "batch/RegionalSettings.h"
#include "batch/StatisticsChart.h"
#include "chart/ChartPicture.h"
#include "chart/LineSeries.h"
#include "logic/Goal.h"
#include "output/OutputFile.h"

#include <unistd.h>

#include <exception>
#include <functional>
#include <future>
#include <new>
#include <stdexcept>
#include <system_error>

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
    const RegionalSeparators separators = ReadRegionalSeparators();
    if (command.goal) {
        // The command line took it with either separator; where the regional one is a full stop, a
        // comma is none.
        m_goal = ReadGoal(*command.goal, separators.decimal);
        if (!m_goal) {
            m_refusedStatus = ReportUsageError(NoGoalMessage(*command.goal));
            return;
        }
    }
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
    m_loading->separators = separators;
    Loading& loading = *m_loading;
    // A period view and a moving average need the points' days as the date axis does.
    const auto load = [&loading, file = command.file,
                       dates = command.xLabelsAreDates || command.view.has_value() || command.averageDays > 0] {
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
            ChartPicture chart = StatisticsPicture(m_loading->series, m_loading->separators, m_command.xLabelsAreDates,
                                                   m_command.legend);
            if (m_command.view)
                chart = InPeriodView(std::move(chart), *m_command.view);
            else
                chart = WithTrendLines(std::move(chart), {m_command.averageDays, m_command.runningTotal, m_goal});
            chart = WithGoal(std::move(chart), m_goal);
            picture = EncodePicture(chart,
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
                    WriteAllTo(STDOUT_FILENO, bytes, PictureOutputFailure);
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
