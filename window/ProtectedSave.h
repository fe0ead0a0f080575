#pragma once

#include "output/OutputFile.h"
#include "window/FileDialogs.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class QWidget;

// What every save of the window holds to, the picture's and the table's alike: the statistics file
// the chart shows is never written over, a name that cannot be written is refused before the
// replace question, which is asked before an existing file is replaced, and a refusal or a failure
// goes to the error report in the window's words. The bytes go through WriteOutputFile, whose
// promises (links, limits, signals) hold for every save.

// The statistics file loaded last, as the dialog shows its name and as the file system names it.
class LoadedStatisticsFile {
public:
    void set(const QString& shownPath, const std::filesystem::path& file);
    // Empty until a file is loaded.
    const QString& shownPath() const { return m_shownPath; }
    // Where a save dialog opens: the folder saved in last, else the statistics file's (the home
    // folder before any load), with the statistics file's name (`otherwise` before any load)
    // followed by `ending` in its name box.
    SaveDialogStart saveStart(const QString& savedInLast, const QString& otherwise, const QString& ending) const;
    // The files a save never writes over: the statistics file as it was when loaded, and the file
    // its name leads to now.
    std::vector<FileIdentity> protectedFiles() const;

private:
    QString m_shownPath;
    std::filesystem::path m_file;
    std::optional<FileIdentity> m_identity;
};

struct ProtectedSave {
    using ErrorReport = std::function<void(const QString& text)>;
    QWidget& dialogParent;
    const ReplaceQuestion& replaceQuestion;
    const ErrorReport& report;
    // What is saved, as the error report names it after «сохранить»: «изображение», «таблицу».
    QString whatIsSaved;

    // Saves under `path` (the name as the dialog gave it): looks at the target, asks before
    // replacing a file, then calls `write` with the name as the file system knows it; `write`
    // writes with WriteOutputFile and `protectedFiles`. A refusal (OutputError) or any other
    // failure of `write` (its memory cannot be had) goes to the error report. Returns false where
    // the user would not replace the file, so that the dialog is offered again.
    bool saveAs(const QString& path, std::span<const FileIdentity> protectedFiles,
                const std::function<void(const std::filesystem::path& file)>& write) const;

    // Offers `dialog` from `start` until the user cancels or `saveAnswer` is done with an answer;
    // `saveAnswer` returns false where the dialog is to be offered again, from the start it sets in
    // `next`. A failure of the dialog itself goes to the error report.
    void offerDialog(const SaveDialog& dialog, SaveDialogStart start,
                     const std::function<bool(const SaveDialogAnswer& answer, SaveDialogStart& next)>& saveAnswer) const;
};
