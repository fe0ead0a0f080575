#include "window/FollowedFile.h"

#include "chart/LineChartWidget.h"
#include "batch/ErrorReport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <optional>

// One look at a followed file, made off the window's thread: what changed, or what failed.
struct FollowLook {
    std::uint64_t generation = 0;
    FileFollower::Update update;
    std::optional<QString> failure;
};

namespace {

// A followed file is looked at once a second as well as on a watcher's signal, and its unfinished
// last line is taken once it has been quiet for this long.
constexpr int FollowPollMs = 1000;
constexpr int FollowQuietMs = 2000;
// Looks start at least this far apart, so that a writer's stream of small writes is taken in (and
// the chart repainted) at most 20 times a second; the first change after a pause is looked at at once.
constexpr int FollowLookSpacingMs = 50;

}  // namespace

FollowedFile::FollowedFile(LineChartWidget* chart, QObject* parent)
    : QObject(parent)
    , m_chart(chart)
    , m_watcher(new QFileSystemWatcher(this))
    , m_pollTimer(new QTimer(this))
    , m_quietTimer(new QTimer(this))
    , m_lookDelay(new QTimer(this))
    , m_look(new QFutureWatcher<std::shared_ptr<FollowLook>>(this))
{
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &FollowedFile::changed);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FollowedFile::changed);
    m_pollTimer->setInterval(FollowPollMs);
    connect(m_pollTimer, &QTimer::timeout, this, &FollowedFile::polled);
    m_quietTimer->setSingleShot(true);
    m_quietTimer->setInterval(FollowQuietMs);
    connect(m_quietTimer, &QTimer::timeout, this, [this] { look(true); });
    m_lookDelay->setSingleShot(true);
    connect(m_lookDelay, &QTimer::timeout, this, [this] {
        if (std::exchange(m_lookAgain, false))
            look(std::exchange(m_lookAgainQuiet, false));
    });
    connect(m_look, &QFutureWatcherBase::finished, this, &FollowedFile::looked);
    connect(m_chart, &LineChartWidget::pictureDrawn, this, [this] {
        if (!m_held && m_lookToShow)
            show(*std::exchange(m_lookToShow, {}));
    });
}

// A look still running holds its own follower and result; the pool finishes it unseen.
FollowedFile::~FollowedFile() = default;

QString FollowedFile::fileName() const
{
    return QFile::decodeName(QByteArray::fromStdString(m_file.string()));
}

void FollowedFile::setFile(const std::filesystem::path& file, char decimalSeparator)
{
    supersedeLooks();
    m_file = file;
    m_decimalSeparator = decimalSeparator;
    m_follower = std::make_shared<FileFollower>(file, decimalSeparator);
}

FileFollower::Update FollowedFile::readAgain()
{
    auto fresh = std::make_shared<FileFollower>(m_file, m_decimalSeparator);
    FileFollower::Update update = fresh->readAgain();
    supersedeLooks();
    m_follower = std::move(fresh);
    return update;
}

void FollowedFile::supersedeLooks()
{
    ++m_generation;
    // A look that has ended and waits to be shown is dropped; one still running ends unseen.
    if (std::exchange(m_lookToShow, {}))
        m_lookRunning = false;
}

void FollowedFile::watch()
{
    stopWatching();
    m_watching = true;
    // The folder too: a save by rename or a rotation replaces the file, and the watch on it ends.
    const QString file = fileName();
    m_watcher->addPath(QFileInfo(file).absolutePath());
    if (QFileInfo::exists(file))
        m_watcher->addPath(file);
    m_polledStamp = {-1, -1};
    m_pollTimer->start();
}

void FollowedFile::stopWatching()
{
    m_watching = false;
    m_pollTimer->stop();
    m_quietTimer->stop();
    m_lookDelay->stop();
    m_lookAgain = false;
    m_lookAgainQuiet = false;
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
}

void FollowedFile::setHeld(bool held)
{
    m_held = held;
    if (held)
        return;
    if (m_lookToShow && !m_chart->isDrawingPicture())
        show(*std::exchange(m_lookToShow, {}));
    else
        lookLaterIfAsked();
}

void FollowedFile::polled()
{
    // Where no watcher's signal comes (some network and FUSE file systems), a change of size or
    // time is seen here.
    const QFileInfo info(fileName());
    const std::pair<qint64, qint64> stamp{info.exists() ? info.size() : -1,
                                          info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1};
    if (stamp != std::exchange(m_polledStamp, stamp))
        changed();
    else
        look(false);
}

void FollowedFile::changed()
{
    if (!m_watching)
        return;
    const QString file = fileName();
    if (!m_watcher->files().contains(file) && QFileInfo::exists(file))
        m_watcher->addPath(file);
    m_quietTimer->start();
    look(false);
}

void FollowedFile::look(bool quiet)
{
    if (!m_watching || !m_follower)
        return;
    // Until its result has been shown: a look that has ended but whose result is still on its way
    // would be dropped by a new one. During a load the look waits for its end.
    const qint64 sinceLastMs = m_sinceLook.isValid() ? m_sinceLook.elapsed() : FollowLookSpacingMs;
    if (m_held || m_lookRunning || m_lookDelay->isActive() || sinceLastMs < FollowLookSpacingMs) {
        m_lookAgain = true;
        m_lookAgainQuiet = m_lookAgainQuiet || quiet;
        if (!m_held && !m_lookRunning && !m_lookDelay->isActive())
            m_lookDelay->start(int(FollowLookSpacingMs - sinceLastMs));
        return;
    }
    m_sinceLook.start();
    m_lookRunning = true;
    m_look->setFuture(QtConcurrent::run([follower = m_follower, quiet, generation = m_generation] {
        auto look = std::make_shared<FollowLook>();
        look->generation = generation;
        try {
            look->update = follower->poll(quiet);
        } catch (const std::exception& e) {
            look->failure = FailureText(e);
        }
        return look;
    }));
}

void FollowedFile::looked()
{
    const std::shared_ptr<FollowLook> look = m_look->result();
    // A look at a follower replaced meanwhile found what is superseded.
    if (!look || look->generation != m_generation) {
        m_lookRunning = false;
        lookLaterIfAsked();
        return;
    }
    // While the chart draws its points off this thread, a change of them would wait for that
    // picture, and during a load the points are the load's: the look is shown after either.
    if (m_held || m_chart->isDrawingPicture()) {
        m_lookToShow = look;
        return;
    }
    show(*look);
}

void FollowedFile::show(FollowLook& look)
{
    m_lookRunning = false;
    // A look made for a file no longer followed shows nothing.
    if (m_watching) {
        if (look.failure)
            emit failed(*look.failure);
        else
            emit updated(look.update);
    }
    lookLaterIfAsked();
}

void FollowedFile::lookLaterIfAsked()
{
    // The next look starts from the timer, once this signal has been handled: a watcher given a new
    // future from inside its own finished() may never tell of that future's end.
    if (!m_lookAgain || m_held || m_lookRunning)
        return;
    const qint64 sinceLastMs = m_sinceLook.isValid() ? m_sinceLook.elapsed() : FollowLookSpacingMs;
    m_lookDelay->start(int(std::max<qint64>(0, FollowLookSpacingMs - sinceLastMs)));
}
