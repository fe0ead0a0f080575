/*
 * Keeps the loaded statistics file and carries out the saves that must not touch it.
 * LoadedStatisticsFile records the file's identity at set() and later combines it with the
 * identity its name leads to at save time. ProtectedSave::offerDialog loops on the dialog while
 * its callback asks for another try, and the callback in turn calls saveAs, which checks the
 * target, asks before replacing and reports any failure.
 */
#include "window/ProtectedSave.h"

#include "batch/DisplayText.h"
#include "batch/ErrorReport.h"
#include "window/SavedPictureName.h"

#include <QDir>
#include <QFileInfo>

void LoadedStatisticsFile::set(const QString& shownPath, const std::filesystem::path& file)
{
    m_shownPath = shownPath;
    m_file = file;
    // Taken at load time, so the file stays protected even if its name later leads elsewhere.
    m_identity = IdentityOfFile(file);
}

SaveDialogStart LoadedStatisticsFile::saveStart(const QString& savedInLast, const QString& otherwise, const QString& ending) const
{
    const QFileInfo statistics(m_shownPath);
    // With no save yet and "/data/stats.txt" loaded, the table's call gives folder "/data" and
    // name "stats" + "-month.csv"; completeBaseName drops only the last suffix, so "a.b.txt" gives
    // "a.b".
    const QString folder = !savedInLast.isEmpty()  ? savedInLast
                           : !m_shownPath.isEmpty() ? statistics.absolutePath()
                                                    : QDir::homePath();
    return {folder, (m_shownPath.isEmpty() ? otherwise : statistics.completeBaseName()) + ending};
}

std::vector<FileIdentity> LoadedStatisticsFile::protectedFiles() const
{
    std::vector<FileIdentity> files;
    // Where the file is unchanged, the same identity appears twice in the list.
    const std::optional<FileIdentity> now = m_file.empty() ? std::nullopt : IdentityOfFile(m_file);
    for (const std::optional<FileIdentity>& identity : {m_identity, now}) {
        if (identity)
            files.push_back(*identity);
    }
    return files;
}

bool ProtectedSave::saveAs(const QString& path, std::span<const FileIdentity> protectedFiles,
                           const std::function<void(const std::filesystem::path& file)>& write) const
{
    const std::filesystem::path out = LocalFilePath(path);
    bool exists = false;
    try {
        exists = CheckOutputTarget(out, protectedFiles);
    } catch (const OutputError& refusal) {
        report(SaveRefusalText(path, refusal, whatIsSaved));
        // A refused target ends the save: true keeps the dialog from coming back.
        return true;
    }
    // Without a replace question an existing file is replaced without asking.
    if (exists && replaceQuestion && !replaceQuestion(&dialogParent, path))
        return false;
    try {
        write(out);
    } catch (const OutputError& refusal) {
        report(SaveRefusalText(path, refusal, whatIsSaved));
    } catch (const std::exception&) {
        // Making the bytes fails only where their memory cannot be had.
        report(SaveOutOfMemoryText(path, whatIsSaved));
    }
    // True even after a failed write: the failure is already reported, and the dialog is not
    // offered again.
    return true;
}

void ProtectedSave::offerDialog(const SaveDialog& dialog, SaveDialogStart start,
                                const std::function<bool(const SaveDialogAnswer& answer, SaveDialogStart& next)>& saveAnswer) const
{
    for (;;) {
        std::optional<SaveDialogAnswer> answer;
        try {
            // A missing dialog counts as a cancel.
            answer = dialog ? dialog(&dialogParent, start) : std::nullopt;
        } catch (const std::exception& e) {
            report(FailureText(e));
            return;
        }
        // `start` is passed as `next`, so the start the callback sets is where the next dialog
        // opens.
        if (!answer || saveAnswer(*answer, start))
            return;
    }
}
