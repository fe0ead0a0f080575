#include "window/Unit1.h"

#include "chart/LineChartWidget.h"
#include "logic/Figures.h"
#include "logic/NumberFormat.h"
#include "logic/StatisticsLoad.h"
#include "logic/SwallowFailures.h"
#include "window/FollowedFile.h"
#include "window/PeriodTableWindow.h"
#include "window/PictureSaver.h"
#include "window/RecentFiles.h"
#include "batch/DisplayText.h"
#include "batch/RegionalSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <future>
#include <utility>

namespace {

// Labels keep their left edge and grow to the right with their text, on one line.
void SetLabelText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

// The file a drag carries when it is something to load: exactly one local file. The drop copies,
// never moves, so a file manager does not take the file away once it has been loaded.
std::optional<QString> DroppedFile(const QDropEvent& event)
{
    const QMimeData* mime = event.mimeData();
    if (mime == nullptr || !mime->hasUrls() || !(event.possibleActions() & Qt::CopyAction))
        return std::nullopt;
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return std::nullopt;
    return urls.constFirst().toLocalFile();
}

}  // namespace

static_assert(TForm1::MaxRecentFiles == RecentFiles::MaxFiles);

void DelayWithMessages(int ms)
{
    QElapsedTimer clock;
    clock.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (clock.elapsed() < ms);
}

// While a load runs, every command that would start another is greyed and a followed file's
// looks wait; once it has ended, a change of «Следить за файлом» made meanwhile takes effect.
void TForm1::loadingChanged(bool loading)
{
    m_reloadAction->setEnabled(!loading && m_followedFile->hasFile());
    m_recentFiles->setEnabled(!loading);
    m_followedFile->setHeld(loading);
    if (loading || !std::exchange(m_followChangedDuringLoad, false))
        return;
    if (isFollowing())
        startFollowing();
    else
        m_followedFile->stopWatching();
}

const std::vector<std::filesystem::path>& TForm1::recentFiles() const
{
    return m_recentFiles->files();
}

QMenu* TForm1::recentFilesMenu() const
{
    return m_recentFiles->menu();
}

bool TForm1::isLoading() const
{
    return m_loadGuard->isLoading();
}

void TForm1::setSaveDialog(SaveDialog dialog)
{
    m_pictureSaver->setSaveDialog(std::move(dialog));
}

void TForm1::setReplaceQuestion(ReplaceQuestion question)
{
    m_pictureSaver->setReplaceQuestion(std::move(question));
}

void TForm1::saveImage()
{
    m_pictureSaver->save();
}

void TForm1::showPeriodTable()
{
    m_periodTable->open();
}

void TForm1::reloadLastFile()
{
    if (isLoading() || !m_followedFile->hasFile())
        return;
    try {
        readFollowedFileAgain();
    } catch (const std::exception& e) {
        showErrorReport(e);
    }
}

void TForm1::readFollowedFileAgain()
{
    m_loadGuard->run([this](LoadGuard::Load& load) {
        load.showWaitCursor(true);
        FileFollower::Update update = m_followedFile->readAgain();
        showFollowUpdate(update);
    });
}

void TForm1::showFollowUpdate(FileFollower::Update& update)
{
    if (update.change == FileFollower::Change::Nothing)
        return;
    // The same path a load hands its points over by, after the last load's points when appending.
    if (update.change == FileFollower::Change::ReadAgain)
        Chart1->removePointsFrom(m_lastLoadFirstPoint);
    const std::size_t firstPoint = Series1->count();
    AppendFigurePoints(*Series1, update.lines.lines, update.lines.figures, update.lines.days, 0, FailedPoint::Skip);
    SwallowFailures([&] { AddLinesWithoutFigure(*Series1, update.lines.figures, update.lines.days, firstPoint); });
    if (update.change == FileFollower::Change::ReadAgain)
        data = std::move(update.lines.lines);
    showSummary(update.outcome.texts);
}

bool TForm1::isFollowing() const
{
    return m_followAction->isChecked();
}

void TForm1::setFollowing(bool follow)
{
    if (m_followAction->isChecked() != follow) {
        m_followAction->setChecked(follow);  // Comes back here through the action's signal.
        return;
    }
    // A paced load handles the menu in its pauses; reading the file again from here would run a
    // second load inside it.
    if (isLoading()) {
        m_followChangedDuringLoad = true;
        return;
    }
    if (follow)
        startFollowing();
    else
        m_followedFile->stopWatching();
}

void TForm1::startFollowing()
{
    if (!m_followedFile->hasFile())
        return;  // The first file loaded is followed.
    m_followedFile->watch();
    // Followed from the file as it is now, so that nothing written since the load is missed.
    try {
        readFollowedFileAgain();
    } catch (const std::exception& e) {
        showErrorReport(e);
    }
}

TForm1::~TForm1() = default;

bool TForm1::event(QEvent* event)
{
    // The load starts after the paint, so the window is on the screen while it runs.
    if (event->type() == QEvent::Paint && !m_fileToLoadOnceShown.empty()) {
        QTimer::singleShot(0, this, [this, file = std::exchange(m_fileToLoadOnceShown, {})] { loadFilePath(file); });
    }
    // Only the first activation maximises: a window the user restores later stays restored.
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        FormActivate();
    }
    return QWidget::event(event);
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        readRegionalSettings();
    QWidget::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing during a load ends the load too, instead of letting it run on unseen.
    if (isLoading())
        m_closeRequested = true;
    event->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
    // While a load runs a drop is refused, as the load button is.
    if (!isLoading() && DroppedFile(*event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::dropEvent(QDropEvent* event)
{
    const std::optional<QString> file = DroppedFile(*event);
    if (isLoading() || !file) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The load runs after the drop has been answered, so the program the file came from is not
    // kept waiting for the end of the load.
    QTimer::singleShot(0, this, [this, file = *file] { loadFile(file); });
}

void TForm1::FormActivate()
{
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TForm1::readRegionalSettings()
{
    const RegionalSeparators separators = ReadRegionalSeparators();
    m_decimalSeparator = separators.decimal;
    Chart1->setNumberSeparators(separators.chart.decimal, separators.chart.group);
    Chart1->setDateLocale(QLocale::system());
}

void TForm1::showErrorReport(const QString& text)
{
    const QString shown = ErrorReportText(text);
    if (m_errorReport) {
        m_errorReport(shown);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(ApplicationTitle), shown, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void TForm1::showErrorReport(const std::exception& failure)
{
    showErrorReport(FailureText(failure));
}

void TForm1::Button1Click()
{
    if (isLoading())
        return;
    std::optional<QString> chosen;
    try {
        chosen = OpenDialog1 ? OpenDialog1(this, m_lastPath) : std::nullopt;
    } catch (const std::exception& e) {
        showErrorReport(e);
        return;
    }
    if (chosen)
        loadFile(*chosen);
}

void TForm1::loadFile(const QString& file)
{
    loadFilePath(LocalFilePath(file));
}

void TForm1::loadFilePath(const std::filesystem::path& file)
{
    if (isLoading())
        return;
    // The dialog shows the name as text; bytes that are no text show as replacement characters.
    m_lastPath = QFile::decodeName(QByteArray::fromStdString(file.string()));
    m_lastFile = file;
    m_pictureSaver->setStatisticsFile(m_lastPath, file);
    m_periodTable->setStatisticsFile(m_lastPath, file);
    m_followedFile->setFile(file, m_decimalSeparator);
    m_reloadAction->setEnabled(true);
    m_lastLoadFirstPoint = Series1->count();
    try {
        // The load's running total starts afresh at its first point.
        Series1->beginLoad();
        if (isFollowing()) {
            // Loaded by the follower itself, which then follows the file from where the load ended.
            m_followedFile->watch();
            readFollowedFileAgain();
        } else {
            loadStatistics(file);
        }
        m_recentFiles->add(file);
    } catch (const std::exception& e) {
        showErrorReport(e);
    }
}

void TForm1::loadStatistics(const std::filesystem::path& file)
{
    m_loadGuard->run([&](LoadGuard::Load& load) {
        m_closeRequested = false;
        load.showWaitCursor(!CheckBox1->isChecked());
        // The whole file is read with the separator of this moment, and its summary is worded with
        // it: a change of the regional settings during a paced load applies from the next load.
        const char decimalSeparator = m_decimalSeparator;
        ReducedFile reduced = LoadReducedFile(file, decimalSeparator, 0, LineDays::Read);
        data = std::move(reduced.lines);
        runPacedLoad(load, reduced, decimalSeparator);
    });
}

void TForm1::runPacedLoad(LoadGuard::Load& load, ReducedFile& reduced, char decimalSeparator)
{
    // With the box ticked the points are handed to the chart one line at a time, so that the user
    // sees the line grow. The box is read afresh for every line, so ticking it mid-load shows the
    // rest growing; once it is unticked nothing handles messages until the load ends, so it stays
    // unticked and the rest of the points go over in one go.
    std::future<LoadOutcome> closing;
    for (std::size_t index = 0; index < data.count(); ++index) {
        if (!CheckBox1->isChecked()) {
            load.showWaitCursor(true);
            // Nor does anything touch the lines or figures: the closing step, which only reads
            // them, adds the figures up on another thread beside the points.
            closing = std::async(std::launch::async | std::launch::deferred,
                                 [&] { return FinishLoad(data, reduced.figures, decimalSeparator); });
            AppendFigurePoints(*Series1, data, reduced.figures, reduced.days, index, FailedPoint::Skip);
            break;
        }
        load.showWaitCursor(false);
        SwallowFailures([&] { plotLine(reduced, index); });
        if (m_closeRequested)
            return;
    }
    // The lines without a figure go beside the load's points once they are all there.
    SwallowFailures([&] { AddLinesWithoutFigure(*Series1, reduced.figures, reduced.days, m_lastLoadFirstPoint); });
    showSummary((closing.valid() ? closing.get() : FinishLoad(data, reduced.figures, decimalSeparator)).texts);
}

void TForm1::showSummary(const SummaryLines& texts)
{
    SetLabelText(Label1, FromWindows1251(texts.average));
    SetLabelText(Label2, FromWindows1251(texts.total));
    SetLabelText(Label3, FromWindows1251(texts.days));
}

void TForm1::plotLine(const ReducedFile& reduced, std::size_t index)
{
    // The pause comes before the point, so the chart shows every earlier point while it lasts.
    if (CheckBox1->isChecked())
        DelayWithMessages(1);
    if (m_closeRequested)
        return;
    if (const std::optional<double> figure = reduced.figure(index))
        AppendFigurePoint(*Series1, *figure, data.line(index), m_labelBuffer, reduced.days[index]);
}

void TForm1::zoomBy(double zoomPercent, double counterStep)
{
    Chart1->zoomPercent(zoomPercent);
    // The counter counts presses; it is never derived from the axes and has no bounds.
    const QString counterText = Label5->text();
    const std::optional<double> counter = ReadFigure(ToWindows1251(counterText), m_decimalSeparator);
    if (!counter)
        throw StatisticsError("'" + counterText.toStdString() + "' is not a valid floating point value");
    const long double next = static_cast<long double>(*counter) + counterStep;
    SetLabelText(Label5, FromWindows1251(FormatGeneral(next, m_decimalSeparator)));
}

void TForm1::SpeedButton1Click()
{
    try {
        zoomBy(105, 5);
    } catch (const std::exception& e) {
        showErrorReport(e);
    }
}

void TForm1::SpeedButton2Click()
{
    try {
        zoomBy(95, -5);
    } catch (const std::exception& e) {
        showErrorReport(e);
    }
}
