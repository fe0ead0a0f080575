#pragma once

#include "output/OutputFile.h"
#include "window/FileDialogs.h"
#include "window/ProtectedSave.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class LineChartWidget;
class QWidget;

// Saves the chart as the screen shows it (PNG at the screen's pixel density, SVG or PDF) under a
// name asked for in the save dialog. A name with another extension offers the dialog again; a
// name that cannot be written is refused before the replace question, which is asked here; the
// statistics file the chart shows is never written over. The folder and the format saved in last
// are offered again for the rest of the run.
class PictureSaver {
public:
    using ErrorReport = std::function<void(const QString& text)>;

    PictureSaver(LineChartWidget& chart, QWidget& dialogParent, ErrorReport report);

    void setSaveDialog(SaveDialog dialog) { m_saveDialog = std::move(dialog); }
    void setReplaceQuestion(ReplaceQuestion question) { m_replaceQuestion = std::move(question); }

    // The statistics file loaded last, as the dialog shows its name and as the file system names
    // it: the picture is named after it, and the save never writes over it.
    void setStatisticsFile(const QString& shownPath, const std::filesystem::path& file);

    // Asks where to save, then saves; a failure goes to the error report.
    void save();

private:
    SaveDialogStart firstStart() const;
    ProtectedSave savesHere() const;
    // Writes the picture under `path`; false when the dialog is to be offered again.
    bool saveAs(const QString& path, PictureFormat format, const std::vector<FileIdentity>& protectedFiles);

    LineChartWidget& m_chart;
    QWidget& m_dialogParent;
    ErrorReport m_report;
    SaveDialog m_saveDialog;
    ReplaceQuestion m_replaceQuestion;
    LoadedStatisticsFile m_statistics;
    QString m_saveFolder;
    QString m_saveSuffix = QStringLiteral("png");
};
