#pragma once

#include "logic/FileFollower.h"
#include "logic/WorkingLines.h"
#include "batch/DisplayText.h"
#include "batch/ErrorReport.h"
#include "batch/PictureFile.h"
#include "batch/StatisticsChart.h"

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LineChartWidget;
class LineSeries;
struct ReducedFile;
class QAction;
class QCheckBox;
class QFileSystemWatcher;
class QMenu;
class QTimer;
template<typename T>
class QFutureWatcher;
struct FollowLook;
class QFileDialog;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

// The main window: the chart above, the bottom panel with the load button, the summary texts, the
// zoom controls and the show-drawing box.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Asks for a file to load, given the path chosen last; nothing means the user cancelled.
    using OpenDialog = std::function<std::optional<QString>(QWidget* parent, const QString& lastPath)>;
    // Asks where to save the chart's picture, suggesting `suggestedPath`; nothing means the user
    // cancelled. The answer is the name as typed and the type chosen in the dialog's list.
    struct SaveDialogAnswer {
        QString path;
        PictureFormat type = PictureFormat::Png;
    };
    using SaveDialog = std::function<std::optional<SaveDialogAnswer>(QWidget* parent, const QString& suggestedPath)>;
    // Asks whether the existing file `path` may be replaced.
    using ReplaceQuestion = std::function<bool(QWidget* parent, const QString& path)>;
    // Shows a failure's text to the user.
    using ErrorReport = std::function<void(const QString& text)>;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The seams: tests answer the dialog and collect the error reports without a modal window.
    void setOpenDialog(OpenDialog dialog) { OpenDialog1 = std::move(dialog); }
    void setErrorReport(ErrorReport report) { m_errorReport = std::move(report); }
    void setSaveDialog(SaveDialog dialog) { m_saveDialog = std::move(dialog); }
    void setReplaceQuestion(ReplaceQuestion question) { m_replaceQuestion = std::move(question); }

    // Asks for a file with the load dialog, then loads the file chosen.
    void Button1Click();
    // Loads `file` as if it had been chosen in the load dialog: the dialog offers it next time, and
    // a failure goes to the error report. Does nothing while a load runs.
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
    // extension offers the dialog again. The folder chosen is offered again for the rest of the run.
    void saveImage();

    // «Обновить» (F5): reads the last file loaded again. Its points from that load are replaced by
    // the file as it is now, earlier loads' stay, and the texts describe it as a fresh load would;
    // the zoom stays. Where the file cannot be read, the error report is shown and nothing changes.
    void reloadLastFile();
    // «Следить за файлом»: while on, what a writer adds to the last file loaded is taken in as it
    // arrives, off the window's thread, as «Обновить» would take it; a file loaded meanwhile is
    // followed in its place. The file and its folder are watched, and looked at once a second too.
    void setFollowing(bool follow);
    bool isFollowing() const;
    // «Недавние файлы»: the files loaded in this run, the last first, at most MaxRecentFiles.
    static constexpr std::size_t MaxRecentFiles = 8;
    const std::vector<std::filesystem::path>& recentFiles() const { return m_recentFiles; }
    QAction* reloadAction() const { return m_reloadAction; }
    QAction* followAction() const { return m_followAction; }
    QMenu* recentFilesMenu() const { return m_recentMenu; }

    char decimalSeparator() const { return m_decimalSeparator; }
    bool isLoading() const { return m_loading; }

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
    void rememberRecentFile(const std::filesystem::path& file);
    // Reads the followed file again from the start, on this thread, and shows it.
    void readFollowedFileAgain();
    void showFollowUpdate(FileFollower::Update& update);
    void watchFollowedFile();
    void stopWatching();
    void followedFileSignalled();
    // Looks at the followed file off this thread; one look at a time, a look asked for meanwhile
    // runs after it.
    void lookAtFollowedFile(bool quiet);
    void lookedAtFollowedFile();
    void showLook(FollowLook& look);
    void waitForFollowedFileLook();

    void loadStatistics(const std::filesystem::path& file);
    void plotLine(const ReducedFile& reduced, std::size_t index);
    void zoomBy(double zoomPercent, double counterStep);
    void showErrorReport(const QString& text);
    void showErrorReport(const std::exception& failure);
    void readRegionalSettings();

    ErrorReport m_errorReport;
    SaveDialog m_saveDialog;
    ReplaceQuestion m_replaceQuestion;
    QString m_lastPath;
    // The file loaded last as the file system names it, and that file as it was when loaded: the
    // save never writes over it.
    std::filesystem::path m_lastFile;
    std::optional<FileIdentity> m_lastFileIdentity;
    QString m_saveFolder;
    QString m_saveSuffix = QStringLiteral("png");
    std::filesystem::path m_fileToLoadOnceShown;
    QString m_labelBuffer;
    // The point the last load's points start at: «Обновить» replaces those from there on.
    std::size_t m_lastLoadFirstPoint = 0;
    std::vector<std::filesystem::path> m_recentFiles;
    QAction* m_reloadAction = nullptr;
    QAction* m_followAction = nullptr;
    QMenu* m_recentMenu = nullptr;
    // The last file loaded, as followed; shared with a look that runs off this thread.
    std::shared_ptr<FileFollower> m_follower;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_pollTimer = nullptr;
    QTimer* m_quietTimer = nullptr;
    QFutureWatcher<std::shared_ptr<FollowLook>>* m_look = nullptr;
    QTimer* m_lookDelay = nullptr;
    QElapsedTimer m_sinceLook;
    // A look still running, or done and waiting in m_lookToShow for the chart's picture.
    bool m_lookRunning = false;
    std::shared_ptr<FollowLook> m_lookToShow;
    std::uint64_t m_lookGeneration = 0;
    bool m_lookAgain = false;
    bool m_lookAgainQuiet = false;
    // The followed file's size and change time when the once-a-second look last saw it.
    std::pair<qint64, qint64> m_polledStamp{-1, -1};
    char m_decimalSeparator = '.';
    bool m_activated = false;
    bool m_loading = false;
    bool m_closeRequested = false;
};

// Qt's own file dialog sizes its detail columns for English; in Russian the size, type and date
// would be cut short ("75 …йты"). The columns after the name take the width of their texts and
// the name column the rest. A dialog of the desktop's own (no such view) is left as it is.
void FitDetailColumnsToTheirTexts(QFileDialog& dialog);

// Keeps the application's event queue moving for at least `ms` milliseconds of a monotonic clock,
// handling whatever is pending (paint, input) without waiting for more.
void DelayWithMessages(int ms);

