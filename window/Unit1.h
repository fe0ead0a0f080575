#pragma once

#include "logic/FileFollower.h"
#include "logic/WorkingLines.h"
#include "batch/DisplayText.h"
#include "batch/ErrorReport.h"
#include "batch/PictureFile.h"
#include "batch/StatisticsChart.h"
#include "window/FileDialogs.h"
#include "window/LoadGuard.h"

#include <QString>
#include <QWidget>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FollowedFile;
class LineChartWidget;
class LineSeries;
class LoadGuard;
class PeriodTableWindow;
class PictureSaver;
class RecentFiles;
struct ReducedFile;
class QAction;
class QCheckBox;
class QMenu;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

// The main window: the chart above, the bottom panel with the load button, the summary texts, the
// zoom controls and the show-drawing box. The design and its handlers live here; following a file,
// the recent files, saving the picture, the dialogs and the one door every load goes through are
// parts of their own, which the window owns and connects.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // The dialogs' seams (window/FileDialogs.h), under the window's name too, as its callers know them.
    using OpenDialog = ::OpenDialog;
    using SaveDialogStart = ::SaveDialogStart;
    using SaveDialogAnswer = ::SaveDialogAnswer;
    using SaveDialog = ::SaveDialog;
    using ReplaceQuestion = ::ReplaceQuestion;
    // Shows a failure's text to the user.
    using ErrorReport = std::function<void(const QString& text)>;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The seams: tests answer the dialog and collect the error reports without a modal window.
    void setOpenDialog(OpenDialog dialog) { OpenDialog1 = std::move(dialog); }
    void setErrorReport(ErrorReport report) { m_errorReport = std::move(report); }
    void setSaveDialog(SaveDialog dialog);
    void setReplaceQuestion(ReplaceQuestion question);

    // Asks for a file with the load dialog, then loads the file chosen.
    void Button1Click();
    // Loads `file` as if it had been chosen in the load dialog: the dialog offers it next time, and
    // a failure goes to the error report. Does nothing while a load runs, as every command that
    // starts a load: they are greyed meanwhile.
    void loadFile(const QString& file);
    // The same for a file name as the file system knows it, bytes that need not be text (a name
    // given on the command line): it reaches the file system unchanged.
    void loadFilePath(const std::filesystem::path& file);
    // Loads `file` as loadFilePath() does once the window has first been painted on the screen.
    void loadFileOnceShown(const std::filesystem::path& file) { m_fileToLoadOnceShown = file; }
    void loadFileOnceShown(const QString& file) { loadFileOnceShown(LocalFilePath(file)); }
    void SpeedButton1Click();
    void SpeedButton2Click();
    void FormActivate();
    // Asks where to save the chart as the screen shows it (PNG at the screen's pixel density, SVG
    // or PDF), then saves it; a failure goes to the error report. A name that cannot be written
    // is refused before the replace question, which the program asks itself; a name with another
    // extension offers the dialog again, its name box still meaning the place typed. The folder
    // chosen is offered again for the rest of the run.
    void saveImage();

    // «Обновить» (F5): reads the last file loaded again. Its points from that load are replaced by
    // the file as it is now, earlier loads' stay, and the texts describe it as a fresh load would;
    // the zoom stays. Where the file cannot be read, the error report is shown and nothing changes.
    void reloadLastFile();
    // «Следить за файлом»: while on, what a writer adds to the last file loaded is taken in as it
    // arrives, off the window's thread, as «Обновить» would take it; a file loaded meanwhile is
    // followed in its place. The file and its folder are watched, and looked at once a second too.
    // Ticked during a load, it takes effect once the load has ended, following the file just loaded.
    void setFollowing(bool follow);
    bool isFollowing() const;
    // «Недавние файлы»: the files loaded in this run, the last first, at most MaxRecentFiles.
    static constexpr std::size_t MaxRecentFiles = 8;
    const std::vector<std::filesystem::path>& recentFiles() const;
    // «Таблица итогов…» (Ctrl+T): the totals of the chart's periods in a window of their own,
    // which follows the chart.
    void showPeriodTable();
    PeriodTableWindow* periodTable() const { return m_periodTable; }
    QAction* periodTableAction() const { return m_periodTableAction; }
    QAction* reloadAction() const { return m_reloadAction; }
    QAction* followAction() const { return m_followAction; }
    QMenu* recentFilesMenu() const;

    char decimalSeparator() const { return m_decimalSeparator; }
    bool isLoading() const;

    LineChartWidget* Chart1 = nullptr;
    LineSeries* Series1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    // The working lines of the last file loaded. Never shown.
    WorkingLines data;
    OpenDialog OpenDialog1;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The constructor's steps, in order: the window's own design values, then its controls.
    void applyFormDesign();
    void createChart();
    void createPanel();
    void createSummaryLabels();
    void createZoomControls();
    void createLoadControls();
    void limitTheWindowSize();
    void describeControls();
    void connectCommands();

    void createFileCommands();
    void loadingChanged(bool loading);
    // Reads the followed file again from the start, on this thread, and shows it.
    void readFollowedFileAgain();
    void showFollowUpdate(FileFollower::Update& update);
    void startFollowing();

    void loadStatistics(const std::filesystem::path& file);
    void runPacedLoad(LoadGuard::Load& load, ReducedFile& reduced, char decimalSeparator);
    void plotLine(const ReducedFile& reduced, std::size_t index);
    void showSummary(const SummaryLines& texts);
    void zoomBy(double zoomPercent, double counterStep);
    void showErrorReport(const QString& text);
    void showErrorReport(const std::exception& failure);
    void readRegionalSettings();

    ErrorReport m_errorReport;
    QString m_lastPath;
    // The file loaded last as the file system names it.
    std::filesystem::path m_lastFile;
    std::filesystem::path m_fileToLoadOnceShown;
    QString m_labelBuffer;
    // The point the last load's points start at: «Обновить» replaces those from there on.
    std::size_t m_lastLoadFirstPoint = 0;
    QAction* m_periodTableAction = nullptr;
    PeriodTableWindow* m_periodTable = nullptr;
    QAction* m_reloadAction = nullptr;
    QAction* m_followAction = nullptr;
    LoadGuard* m_loadGuard = nullptr;
    RecentFiles* m_recentFiles = nullptr;
    FollowedFile* m_followedFile = nullptr;
    std::unique_ptr<PictureSaver> m_pictureSaver;
    // «Следить за файлом» was changed during a load: the change takes effect once the load has ended.
    bool m_followChangedDuringLoad = false;
    char m_decimalSeparator = '.';
    bool m_activated = false;
    bool m_closeRequested = false;
};

// Keeps the application's event queue moving for at least `ms` milliseconds of a monotonic clock,
// handling whatever is pending (paint, input) without waiting for more.
void DelayWithMessages(int ms);

