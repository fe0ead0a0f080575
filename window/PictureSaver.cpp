/*
 * Saves the chart picture through the shared dialog loop and checked write of ProtectedSave.
 * save() turns each dialog answer into a name and format with NameForSavedPicture: an unknown
 * extension is reported and the dialog comes back, while a known one goes to saveAs. Folder and
 * suffix are recorded only inside the write callback, which runs after the target check and the
 * replace question, so a refused or declined name changes nothing offered later.
 */
#include "window/PictureSaver.h"

#include "chart/LineChartWidget.h"
#include "batch/DisplayText.h"
#include "batch/PictureFile.h"
#include "window/SavedPictureName.h"

#include <QFileInfo>

// The defaults are the real dialog and replace question; setSaveDialog and setReplaceQuestion may
// swap them.
PictureSaver::PictureSaver(LineChartWidget& chart, QWidget& dialogParent, ErrorReport report)
    : m_chart(chart)
    , m_dialogParent(dialogParent)
    , m_report(std::move(report))
    , m_saveDialog(ShowSaveDialog)
    , m_replaceQuestion([](QWidget* parent, const QString& path) { return AskToReplace(parent, path); })
{
}

void PictureSaver::setStatisticsFile(const QString& shownPath, const std::filesystem::path& file)
{
    m_statistics.set(shownPath, file);
}

// The loaded file's name with the format saved last, in the folder saved in last (else the
// loaded file's own).
SaveDialogStart PictureSaver::firstStart() const
{
    return m_statistics.saveStart(m_saveFolder, QStringLiteral("chart"), u'.' + m_saveSuffix);
}

void PictureSaver::save()
{
    // Taken once before the dialog, so every retry checks against the same identities.
    const std::vector<FileIdentity> protectedFiles = m_statistics.protectedFiles();
    savesHere().offerDialog(m_saveDialog, firstStart(), [&](const SaveDialogAnswer& answer, SaveDialogStart& next) {
        const SavedPictureName name = NameForSavedPicture(answer.path, answer.type);
        // Offered again, the name box holds the text typed, meaning the same place.
        next = StartAfterRefusal(answer, name.path);
        // An extension that names no format: the report explains it and false brings the dialog
        // back from `next`.
        if (!name.format) {
            m_report(UnsupportedPictureNameText(name.path));
            return false;
        }
        // False only where the user would not replace an existing file.
        return saveAs(name.path, *name.format, protectedFiles);
    });
}

ProtectedSave PictureSaver::savesHere() const
{
    // The ProtectedSave holds references to m_replaceQuestion and m_report, so it must not outlive
    // this PictureSaver.
    return {m_dialogParent, m_replaceQuestion, m_report, QStringLiteral("изображение")};
}

bool PictureSaver::saveAs(const QString& path, PictureFormat format, const std::vector<FileIdentity>& protectedFiles)
{
    return savesHere().saveAs(path, protectedFiles, [&](const std::filesystem::path& out) {
        m_saveFolder = QFileInfo(path).absolutePath();
        m_saveSuffix = ExtensionOf(format);
        // The size is the widget's logical size and the pixel ratio its screen's, which is how a
        // PNG gets the screen's density.
        SavePicture(m_chart.picture(), format, {m_chart.width(), m_chart.height()}, m_chart.devicePixelRatioF(), out,
                    protectedFiles);
    });
}
