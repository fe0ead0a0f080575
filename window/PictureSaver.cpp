#include "window/PictureSaver.h"

#include "chart/LineChartWidget.h"
#include "batch/DisplayText.h"
#include "batch/ErrorReport.h"
#include "batch/PictureFile.h"
#include "window/SavedPictureName.h"

#include <QDir>
#include <QFileInfo>

PictureSaver::PictureSaver(LineChartWidget& chart, QWidget& dialogParent, ErrorReport report)
    : m_chart(chart)
    , m_dialogParent(dialogParent)
    , m_report(std::move(report))
    , m_saveDialog(ShowSaveDialog)
    , m_replaceQuestion(AskToReplace)
{
}

void PictureSaver::setStatisticsFile(const QString& shownPath, const std::filesystem::path& file)
{
    m_statisticsPath = shownPath;
    m_statisticsFile = file;
    m_statisticsIdentity = IdentityOfFile(file);
}

// The loaded file's name with the format saved last, in the folder saved in last (else the
// loaded file's own).
SaveDialogStart PictureSaver::firstStart() const
{
    const QFileInfo statistics(m_statisticsPath);
    const QString folder = !m_saveFolder.isEmpty()       ? m_saveFolder
                           : !m_statisticsPath.isEmpty() ? statistics.absolutePath()
                                                         : QDir::homePath();
    const QString baseName = m_statisticsPath.isEmpty() ? QStringLiteral("chart") : statistics.completeBaseName();
    return {folder, baseName + u'.' + m_saveSuffix};
}

// The statistics file as it was loaded and as its name leads now.
std::vector<FileIdentity> PictureSaver::protectedFiles() const
{
    std::vector<FileIdentity> files;
    const std::optional<FileIdentity> now = m_statisticsFile.empty() ? std::nullopt : IdentityOfFile(m_statisticsFile);
    for (const std::optional<FileIdentity>& identity : {m_statisticsIdentity, now}) {
        if (identity)
            files.push_back(*identity);
    }
    return files;
}

void PictureSaver::save()
{
    SaveDialogStart start = firstStart();
    const std::vector<FileIdentity> protectedFiles = this->protectedFiles();
    for (;;) {
        std::optional<SaveDialogAnswer> answer;
        try {
            answer = m_saveDialog ? m_saveDialog(&m_dialogParent, start) : std::nullopt;
        } catch (const std::exception& e) {
            m_report(FailureText(e));
            return;
        }
        if (!answer)
            return;
        const SavedPictureName name = NameForSavedPicture(answer->path, answer->type);
        // Offered again, the name box holds the text typed, meaning the same place.
        start = StartAfterRefusal(*answer, name.path);
        if (!name.format) {
            m_report(UnsupportedPictureNameText(name.path));
            continue;
        }
        if (saveAs(name.path, *name.format, protectedFiles))
            return;
    }
}

bool PictureSaver::saveAs(const QString& path, PictureFormat format, const std::vector<FileIdentity>& protectedFiles)
{
    const std::filesystem::path out = LocalFilePath(path);
    bool exists = false;
    try {
        exists = CheckOutputTarget(out, protectedFiles);
    } catch (const OutputError& refusal) {
        m_report(SaveRefusalText(path, refusal));
        return true;
    }
    if (exists && m_replaceQuestion && !m_replaceQuestion(&m_dialogParent, path))
        return false;
    m_saveFolder = QFileInfo(path).absolutePath();
    m_saveSuffix = ExtensionOf(format);
    try {
        SavePicture(m_chart.picture(), format, {m_chart.width(), m_chart.height()}, m_chart.devicePixelRatioF(), out,
                    protectedFiles);
    } catch (const OutputError& refusal) {
        m_report(SaveRefusalText(path, refusal));
    } catch (const std::exception&) {
        // Drawing the picture fails only where its memory cannot be had.
        m_report(SaveOutOfMemoryText(path));
    }
    return true;
}
