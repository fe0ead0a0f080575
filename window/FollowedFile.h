#pragma once

#include "logic/FileFollower.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>

class LineChartWidget;
class QFileSystemWatcher;
class QTimer;
template<typename T>
class QFutureWatcher;
struct FollowLook;

// The last file loaded, followed while a writer adds to it: the file and its folder are watched,
// the file is looked at once a second as well, and an unfinished last line is taken once the file
// has been quiet. The looks run on Qt's pool, one at a time, each on the follower of its load;
// what a look finds reaches updated() or failed() on the window's thread, once the chart has
// finished any picture it is drawing. A look made for a follower since replaced (a new load, a
// read again) is superseded, told by its generation, and shows nothing: nothing here waits.
class FollowedFile : public QObject {
    Q_OBJECT

public:
    explicit FollowedFile(LineChartWidget* chart, QObject* parent = nullptr);
    ~FollowedFile() override;

    // A file has been loaded: it is followed from here on, with a follower of its own, so that a
    // look still running keeps the follower it has. Watching goes on as it was.
    void setFile(const std::filesystem::path& file, char decimalSeparator);
    bool hasFile() const { return m_follower != nullptr; }

    // Reads the file again from the start, on this thread, with a fresh follower, which follows
    // it from there; a look still running reads its own. Throws as a load does, keeping the
    // follower and what it had taken.
    FileFollower::Update readAgain();

    // Starts or stops watching the file.
    void watch();
    void stopWatching();

    // While held (a load runs), looks wait, and what a look found waits with them; released, the
    // looks asked for meanwhile are made.
    void setHeld(bool held);

    // The file or its folder changed, as a watcher tells: the file is looked at, at once unless a
    // look runs or the last one was too recent.
    void changed();

signals:
    // What a look found, to be shown; the receiver may take the lines out of it.
    void updated(FileFollower::Update& update);
    // The failure of a look, in words for the error report.
    void failed(const QString& text);

private:
    QString fileName() const;
    void polled();
    void look(bool quiet);
    void looked();
    void show(FollowLook& look);
    void lookLaterIfAsked();
    void supersedeLooks();

    LineChartWidget* m_chart;
    // Shared with the look that runs off this thread; replaced, never read again here, while one does.
    std::shared_ptr<FileFollower> m_follower;
    std::filesystem::path m_file;
    char m_decimalSeparator = '.';
    QFileSystemWatcher* m_watcher;
    QTimer* m_pollTimer;
    QTimer* m_quietTimer;
    QTimer* m_lookDelay;
    QFutureWatcher<std::shared_ptr<FollowLook>>* m_look;
    QElapsedTimer m_sinceLook;
    // A look still running, or done and waiting in m_lookToShow for the chart's picture or the load.
    bool m_lookRunning = false;
    std::shared_ptr<FollowLook> m_lookToShow;
    std::uint64_t m_generation = 0;
    bool m_lookAgain = false;
    bool m_lookAgainQuiet = false;
    bool m_watching = false;
    bool m_held = false;
    // The file's size and change time when the once-a-second look last saw it.
    std::pair<qint64, qint64> m_polledStamp{-1, -1};
};
