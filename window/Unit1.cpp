#include "window/Unit1.h"

#include "chart/LineChartWidget.h"
#include "logic/EarningsSummary.h"
#include "logic/Figures.h"
#include "logic/NumberFormat.h"
#include "logic/StatisticsLoad.h"
#include "logic/SwallowFailures.h"
#include "window/DesktopIdentity.h"
#include "batch/ChartTexts.h"
#include "batch/DisplayText.h"
#include "batch/PictureFile.h"
#include "batch/RegionalSettings.h"
#include "window/SavedPictureName.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdint>
#include <future>
#include <limits>
#include <utility>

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

// Design sizes, in pixels at 96 dots per inch; Qt scales them on denser screens.
constexpr QRect FormBounds(72, 106, 569, 492);
constexpr int PanelHeight = 60;
// The least the chart keeps of the window's height: its plot still shows two labelled grid lines.
constexpr int ChartMinimumHeight = 100;
// Room left between the rightmost control of the panel and the window's edge at the least width.
constexpr int PanelRightMarginPx = 8;

QLabel* MakeLabel(QWidget* parent, const QString& objectName, const QString& text, QPoint at)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // Texts can come from files: never let them be read as markup.
    label->setTextFormat(Qt::PlainText);
    label->move(at);
    label->adjustSize();
    return label;
}

// The width a label takes for `text` on one line, as it sizes itself.
int LabelWidthFor(const QLabel& label, const QString& text)
{
    QLabel probe(text);
    probe.setTextFormat(label.textFormat());
    probe.setFont(label.font());
    return probe.sizeHint().width();
}

// Labels keep their left edge and grow to the right with their text, on one line.
void SetLabelText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

QToolButton* MakeSpeedButton(QWidget* parent, const QString& objectName, const QString& caption, QRect bounds)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setGeometry(bounds);
    // Acts once per click and never takes the keyboard focus away from the other controls.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(false);
    return button;
}

QCheckBox* MakeCheckBox(QWidget* parent, const QString& objectName, const QString& caption, QRect bounds)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(objectName);
    box->setGeometry(bounds);
    return box;
}

QPushButton* MakePushButton(QWidget* parent, const QString& objectName, const QString& caption, QRect bounds)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setGeometry(bounds);
    return button;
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

// "+", "=" and "-" on the focused chart, and Ctrl with them anywhere in the window, press the zoom
// buttons themselves, so the counter moves exactly as with a click.
void ConnectZoomKeys(TForm1& form)
{
    QObject::connect(form.Chart1, &LineChartWidget::zoomInRequested, form.SpeedButton1, &QToolButton::click);
    QObject::connect(form.Chart1, &LineChartWidget::zoomOutRequested, form.SpeedButton2, &QToolButton::click);
    const auto pressOn = [&form](QToolButton* button, const QList<QKeySequence>& keys) {
        for (const QKeySequence& key : keys) {
            auto* shortcut = new QShortcut(key, &form);
            QObject::connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
        }
        QStringList names;
        for (const QKeySequence& key : keys)
            names << key.toString(QKeySequence::NativeText);
        return names.join(QStringLiteral(" или "));
    };
    const QString zoomIn = pressOn(form.SpeedButton1, {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    const QString zoomOut = pressOn(form.SpeedButton2, {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    form.SpeedButton1->setToolTip(QStringLiteral("Увеличить (%1)").arg(zoomIn));
    form.SpeedButton2->setToolTip(QStringLiteral("Уменьшить (%1)").arg(zoomOut));
}

std::optional<TForm1::SaveDialogAnswer> ShowSaveDialog(QWidget* parent, const QString& suggestedPath)
{
    struct Filter {
        QString text;
        PictureFormat format;
    };
    const Filter filters[] = {
        {QStringLiteral("Изображение PNG (*.png)"), PictureFormat::Png},
        {QStringLiteral("Рисунок SVG (*.svg)"), PictureFormat::Svg},
        {QStringLiteral("Документ PDF (*.pdf)"), PictureFormat::Pdf},
    };
    QFileDialog dialog(parent, QStringLiteral("Сохранить изображение"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The program asks about replacing once it knows the name it will write and that it may.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList names;
    for (const Filter& filter : filters)
        names << filter.text;
    dialog.setNameFilters(names);
    const std::optional<PictureFormat> suggestedFormat = PictureFormatOfFileName(suggestedPath.toStdString());
    for (const Filter& filter : filters) {
        if (filter.format == suggestedFormat)
            dialog.selectNameFilter(filter.text);
    }
    dialog.selectFile(suggestedPath);
    FitDetailColumnsToTheirTexts(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    TForm1::SaveDialogAnswer answer{dialog.selectedFiles().constFirst()};
    for (const Filter& filter : filters) {
        if (filter.text == dialog.selectedNameFilter())
            answer.type = filter.format;
    }
    return answer;
}

bool AskToReplace(QWidget* parent, const QString& path)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Сохранить изображение"),
                    QStringLiteral("Файл «%1» уже существует. Заменить его?").arg(QFileInfo(path).fileName()),
                    QMessageBox::Yes | QMessageBox::No, parent);
    // The name is the user's, shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Заменить"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Отмена"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> ShowOpenDialog(QWidget* parent, const QString& lastPath)
{
    QFileDialog dialog(parent);
    // Any name is accepted; one that names no file then fails to open like any unreadable file.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly);
    if (!lastPath.isEmpty())
        dialog.selectFile(lastPath);
    FitDetailColumnsToTheirTexts(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// Marks a load as running for as long as it lives: the load button is off, so no second load can
// start from inside a pause, and the wait cursor shows while the window cannot answer.
class LoadInProgress {
public:
    LoadInProgress(bool& loading, QPushButton* button) : m_loading(loading), m_button(button)
    {
        m_loading = true;
        m_focusBefore = button->window()->focusWidget();
        m_button->setEnabled(false);
        m_focusMovedTo = button->window()->focusWidget();
    }
    ~LoadInProgress()
    {
        showWaitCursor(false);
        m_button->setEnabled(true);
        m_loading = false;
        // The button, off during the load, handed the focus on to the next control. It goes back
        // unless the user has put it somewhere else meanwhile, so a second Return loads again.
        if (m_focusBefore && m_focusBefore != m_focusMovedTo && m_button->window()->focusWidget() == m_focusMovedTo)
            m_focusBefore->setFocus(Qt::OtherFocusReason);
    }
    LoadInProgress(const LoadInProgress&) = delete;
    LoadInProgress& operator=(const LoadInProgress&) = delete;

    void showWaitCursor(bool show)
    {
        if (show == m_waitCursor)
            return;
        m_waitCursor = show;
        if (show)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }

private:
    bool& m_loading;
    QPushButton* m_button;
    QPointer<QWidget> m_focusBefore;
    QPointer<QWidget> m_focusMovedTo;
    bool m_waitCursor = false;
};

}  // namespace

void FitDetailColumnsToTheirTexts(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr)
        return;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

void DelayWithMessages(int ms)
{
    QElapsedTimer clock;
    clock.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (clock.elapsed() < ms);
}

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
    , OpenDialog1(ShowOpenDialog)
    , m_saveDialog(ShowSaveDialog)
    , m_replaceQuestion(AskToReplace)
{
    applyFormDesign();
    createChart();
    createPanel();
    createSummaryLabels();
    createZoomControls();
    createLoadControls();
    limitTheWindowSize();
    describeControls();
    connectCommands();
    readRegionalSettings();
}

void TForm1::applyFormDesign()
{
    setWindowTitle(QStringLiteral("Quellbrook Global Statistics"));
    setGeometry(FormBounds);
    setWindowIcon(ProgramIcon());
    QFont designFont;
    designFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    designFont.setPixelSize(11);
    setFont(designFont);
}

void TForm1::createChart()
{
    Chart1 = new LineChartWidget(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setTitleText(ChartTitleText());
    Chart1->setWording(EarningsChartWording());
    Series1 = &Chart1->series();
}

// The chart takes all the room the panel along the bottom edge leaves.
void TForm1::createPanel()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(PanelHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Chart1, 1);
    layout->addWidget(Panel1, 0);
}

void TForm1::createSummaryLabels()
{
    const SummaryLines initial = SummaryTexts(EarningsSummary{}, m_decimalSeparator);
    Label1 = MakeLabel(Panel1, QStringLiteral("Label1"), FromWindows1251(initial.average), {112, 8});
    Label2 = MakeLabel(Panel1, QStringLiteral("Label2"), FromWindows1251(initial.total), {112, 24});
    Label3 = MakeLabel(Panel1, QStringLiteral("Label3"), FromWindows1251(initial.days), {112, 40});
}

void TForm1::createZoomControls()
{
    Label4 = MakeLabel(Panel1, QStringLiteral("Label4"), QStringLiteral("Zoom"), {344, 18});
    Label5 = MakeLabel(Panel1, QStringLiteral("Label5"), QStringLiteral("100"), {352, 40});
    SpeedButton1 = MakeSpeedButton(Panel1, QStringLiteral("SpeedButton1"), QStringLiteral("+"), {320, 32, 23, 22});
    SpeedButton2 = MakeSpeedButton(Panel1, QStringLiteral("SpeedButton2"), QStringLiteral("-"), {376, 32, 23, 22});
}

void TForm1::createLoadControls()
{
    CheckBox1 = MakeCheckBox(Panel1, QStringLiteral("CheckBox1"), QStringLiteral("Показывать прорисовку"), {408, 37, 145, 17});
    Button1 = MakePushButton(Panel1, QStringLiteral("Button1"), QStringLiteral("Загрузить"), {16, 16, 75, 25});
    setTabOrder(CheckBox1, Button1);
    CheckBox1->setFocus();

    // Return and Enter press the load button when it has the focus, as Space does. Outside a dialog
    // an auto-default button answers them only while focused, so they never press it from the check
    // box: a main window has no default button.
    Button1->setAutoDefault(true);
}

// However small the window is made, the panel keeps every control whole, and the summary texts
// too at their widest: the most digits the number format writes, a sign and a three-digit
// exponent. The design positions stay, so the panel cannot be narrower than its rightmost control.
void TForm1::limitTheWindowSize()
{
    const EarningsSummary widest{-8.88888888888888e-300, std::numeric_limits<std::int32_t>::min(), -8.88888888888888e-300L};
    const SummaryLines texts = SummaryTexts(widest, m_decimalSeparator);
    int right = 0;
    for (const QWidget* control : Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        right = std::max(right, control->geometry().right() + 1);
    const std::pair<const QLabel*, const std::string*> summaries[] = {
        {Label1, &texts.average}, {Label2, &texts.total}, {Label3, &texts.days}};
    for (const auto& [label, text] : summaries)
        right = std::max(right, label->x() + LabelWidthFor(*label, FromWindows1251(*text)));
    Panel1->setMinimumWidth(right + Panel1->frameWidth() + PanelRightMarginPx);
    Chart1->setMinimumHeight(ChartMinimumHeight);
}

// What screen readers say of the controls. A control with a caption is named by it, as a sighted
// user sees it, and the summary texts are read as they change; only the speed buttons, whose
// captions are signs, get names of their own.
void TForm1::describeControls()
{
    const auto describe = [](QWidget* control, const QString& description) { control->setAccessibleDescription(description); };
    Panel1->setAccessibleName(QStringLiteral("Итоги и управление"));
    describe(Panel1, QStringLiteral("Загрузка файла статистики, итоги последнего файла и масштаб графика"));
    describe(Button1, QStringLiteral("Выбрать файл статистики и добавить его дни на график"));
    describe(Label1, QStringLiteral("Средний заработок за день в последнем загруженном файле"));
    describe(Label2, QStringLiteral("Сумма заработка в последнем загруженном файле"));
    describe(Label3, QStringLiteral("Число дней в последнем загруженном файле"));
    describe(Label4, QStringLiteral("Масштаб графика"));
    SpeedButton1->setAccessibleName(QStringLiteral("Увеличить"));
    describe(SpeedButton1, QStringLiteral("Увеличить график на 5 % и прибавить 5 к счётчику масштаба"));
    SpeedButton2->setAccessibleName(QStringLiteral("Уменьшить"));
    describe(SpeedButton2, QStringLiteral("Уменьшить график на 5 % и отнять 5 от счётчика масштаба"));
    describe(Label5, QStringLiteral("Счётчик масштаба: плюс 5 за каждое увеличение, минус 5 за каждое уменьшение"));
    describe(CheckBox1, QStringLiteral("Рисовать график по точкам во время загрузки"));
}

void TForm1::connectCommands()
{
    auto* openShortcut = new QShortcut(QKeySequence::Open, this);
    // click() does nothing while the button is off, so the shortcut cannot start a second load.
    connect(openShortcut, &QShortcut::activated, Button1, &QPushButton::click);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    // A file dropped on the window loads as if chosen in the load dialog.
    setAcceptDrops(true);
    ConnectZoomKeys(*this);
    connect(Chart1, &LineChartWidget::saveImageRequested, this, &TForm1::saveImage);
    createFileCommands();
}

// «Обновить», «Следить за файлом» and «Недавние файлы», in the chart's menu after its own entries.
void TForm1::createFileCommands()
{
    QMenu* menu = Chart1->contextMenu();
    menu->addSeparator();
    m_reloadAction = menu->addAction(QStringLiteral("Обновить"), this, &TForm1::reloadLastFile);
    m_reloadAction->setShortcut(QKeySequence(Qt::Key_F5));
    m_reloadAction->setShortcutContext(Qt::WindowShortcut);
    m_reloadAction->setEnabled(false);
    addAction(m_reloadAction);
    m_followAction = menu->addAction(QStringLiteral("Следить за файлом"));
    m_followAction->setCheckable(true);
    connect(m_followAction, &QAction::toggled, this, &TForm1::setFollowing);
    m_recentMenu = menu->addMenu(QStringLiteral("Недавние файлы"));
    m_recentMenu->setEnabled(false);

    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &TForm1::followedFileSignalled);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &TForm1::followedFileSignalled);
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(FollowPollMs);
    connect(m_pollTimer, &QTimer::timeout, this, [this] {
        // Where no watcher's signal comes (some network and FUSE file systems), a change of size or
        // time is seen here.
        const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(m_lastFile.string())));
        const std::pair<qint64, qint64> stamp{info.exists() ? info.size() : -1,
                                              info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1};
        if (stamp != std::exchange(m_polledStamp, stamp))
            followedFileSignalled();
        else
            lookAtFollowedFile(false);
    });
    m_quietTimer = new QTimer(this);
    m_quietTimer->setSingleShot(true);
    m_quietTimer->setInterval(FollowQuietMs);
    connect(m_quietTimer, &QTimer::timeout, this, [this] { lookAtFollowedFile(true); });
    m_lookDelay = new QTimer(this);
    m_lookDelay->setSingleShot(true);
    connect(m_lookDelay, &QTimer::timeout, this, [this] {
        if (std::exchange(m_lookAgain, false))
            lookAtFollowedFile(std::exchange(m_lookAgainQuiet, false));
    });
    m_look = new QFutureWatcher<std::shared_ptr<FollowLook>>(this);
    connect(m_look, &QFutureWatcherBase::finished, this, &TForm1::lookedAtFollowedFile);
    connect(Chart1, &LineChartWidget::pictureDrawn, this, [this] {
        if (std::shared_ptr<FollowLook> look = std::exchange(m_lookToShow, {}))
            showLook(*look);
    });
}

void TForm1::rememberRecentFile(const std::filesystem::path& file)
{
    std::erase(m_recentFiles, file);
    m_recentFiles.insert(m_recentFiles.begin(), file);
    if (m_recentFiles.size() > MaxRecentFiles)
        m_recentFiles.resize(MaxRecentFiles);
    m_recentMenu->clear();
    for (const std::filesystem::path& recent : m_recentFiles) {
        QString name = QFile::decodeName(QByteArray::fromStdString(recent.string()));
        // An ampersand in a name is a character, never a mnemonic.
        name.replace(u'&', QStringLiteral("&&"));
        m_recentMenu->addAction(name, this, [this, recent] { loadFilePath(recent); });
    }
    m_recentMenu->setEnabled(true);
}

void TForm1::reloadLastFile()
{
    if (m_loading || !m_follower)
        return;
    try {
        readFollowedFileAgain();
    } catch (const std::exception& e) {
        showErrorReport(e);
    }
}

void TForm1::readFollowedFileAgain()
{
    waitForFollowedFileLook();
    LoadInProgress inProgress(m_loading, Button1);
    inProgress.showWaitCursor(true);
    FileFollower::Update update = m_follower->readAgain();
    showFollowUpdate(update);
}

void TForm1::showFollowUpdate(FileFollower::Update& update)
{
    if (update.change == FileFollower::Change::Nothing)
        return;
    // The same path a load hands its points over by, after the last load's points when appending.
    if (update.change == FileFollower::Change::ReadAgain) {
        Chart1->removePointsFrom(m_lastLoadFirstPoint);
        AppendFigurePoints(*Series1, update.lines.lines, update.lines.figures, update.lines.days, 0, FailedPoint::Skip);
        data = std::move(update.lines.lines);
    } else {
        AppendFigurePoints(*Series1, update.lines.lines, update.lines.figures, update.lines.days, 0, FailedPoint::Skip);
    }
    SetLabelText(Label1, FromWindows1251(update.outcome.texts.average));
    SetLabelText(Label2, FromWindows1251(update.outcome.texts.total));
    SetLabelText(Label3, FromWindows1251(update.outcome.texts.days));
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
    if (!follow) {
        stopWatching();
        return;
    }
    if (!m_follower)
        return;  // The first file loaded is followed.
    watchFollowedFile();
    // Followed from the file as it is now, so that nothing written since the load is missed.
    try {
        readFollowedFileAgain();
    } catch (const std::exception& e) {
        showErrorReport(e);
    }
}

void TForm1::stopWatching()
{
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

void TForm1::watchFollowedFile()
{
    stopWatching();
    // The folder too: a save by rename or a rotation replaces the file, and the watch on it ends.
    const QString file = QFile::decodeName(QByteArray::fromStdString(m_lastFile.string()));
    const QString folder = QFileInfo(file).absolutePath();
    m_watcher->addPath(folder);
    if (QFileInfo::exists(file))
        m_watcher->addPath(file);
    m_polledStamp = {-1, -1};
    m_pollTimer->start();
}

void TForm1::followedFileSignalled()
{
    if (!isFollowing())
        return;
    const QString file = QFile::decodeName(QByteArray::fromStdString(m_lastFile.string()));
    if (!m_watcher->files().contains(file) && QFileInfo::exists(file))
        m_watcher->addPath(file);
    m_quietTimer->start();
    lookAtFollowedFile(false);
}

void TForm1::lookAtFollowedFile(bool quiet)
{
    if (!isFollowing() || !m_follower || m_loading)
        return;
    // Until its result has been shown: a look that has ended but whose result is still on its way
    // would be dropped by a new one.
    const qint64 sinceLastMs = m_sinceLook.isValid() ? m_sinceLook.elapsed() : FollowLookSpacingMs;
    if (m_lookRunning || m_lookDelay->isActive() || sinceLastMs < FollowLookSpacingMs) {
        m_lookAgain = true;
        m_lookAgainQuiet = m_lookAgainQuiet || quiet;
        if (!m_lookRunning && !m_lookDelay->isActive())
            m_lookDelay->start(int(FollowLookSpacingMs - sinceLastMs));
        return;
    }
    m_sinceLook.start();
    m_lookRunning = true;
    m_look->setFuture(QtConcurrent::run([follower = m_follower, quiet, generation = m_lookGeneration] {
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

void TForm1::lookedAtFollowedFile()
{
    const std::shared_ptr<FollowLook> look = m_look->result();
    // A look waited for before the file was read again on this thread found what is superseded.
    if (!look || look->generation != m_lookGeneration)
        return;
    // While the chart draws its points off this thread, a change of them would wait for that
    // picture: the look is shown once the picture is done.
    if (Chart1->isDrawingPicture()) {
        m_lookToShow = look;
        return;
    }
    showLook(*look);
}

void TForm1::showLook(FollowLook& look)
{
    m_lookRunning = false;
    // A look made for a file no longer followed shows nothing.
    if (isFollowing()) {
        if (look.failure)
            showErrorReport(*look.failure);
        else
            SwallowFailures([&] { showFollowUpdate(look.update); });
    }
    // The next look starts from the timer, once this signal has been handled: a watcher given a new
    // future from inside its own finished() may never tell of that future's end.
    if (m_lookAgain)
        m_lookDelay->start(int(std::max<qint64>(0, FollowLookSpacingMs - m_sinceLook.elapsed())));
}

void TForm1::waitForFollowedFileLook()
{
    // The follower is read again on this thread next, so no look may be using it; what the last
    // look found is superseded.
    if (m_lookRunning) {
        m_look->waitForFinished();
        m_lookToShow.reset();
        m_lookRunning = false;
        ++m_lookGeneration;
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
    if (m_loading)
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
    if (!m_loading && DroppedFile(*event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::dropEvent(QDropEvent* event)
{
    const std::optional<QString> file = DroppedFile(*event);
    if (m_loading || !file) {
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
    if (m_loading)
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
    if (m_loading)
        return;
    // The dialog shows the name as text; bytes that are no text show as replacement characters.
    m_lastPath = QFile::decodeName(QByteArray::fromStdString(file.string()));
    m_lastFile = file;
    m_lastFileIdentity = IdentityOfFile(file);
    waitForFollowedFileLook();
    m_follower = std::make_shared<FileFollower>(file, m_decimalSeparator);
    m_reloadAction->setEnabled(true);
    m_lastLoadFirstPoint = Series1->count();
    try {
        if (isFollowing()) {
            // Loaded by the follower itself, which then follows the file from where the load ended.
            watchFollowedFile();
            readFollowedFileAgain();
        } else {
            loadStatistics(file);
        }
        rememberRecentFile(file);
    } catch (const std::exception& e) {
        showErrorReport(e);
    }
}

void TForm1::loadStatistics(const std::filesystem::path& file)
{
    LoadInProgress inProgress(m_loading, Button1);
    m_closeRequested = false;
    inProgress.showWaitCursor(!CheckBox1->isChecked());
    // The whole file is read with the separator of this moment, and its summary is worded with it:
    // a change of the regional settings during a paced load applies from the next load.
    const char decimalSeparator = m_decimalSeparator;
    ReducedFile reduced = LoadReducedFile(file, decimalSeparator, 0, LineDays::Read);
    data = std::move(reduced.lines);

    // With the box ticked the points are handed to the chart one line at a time, so that the user
    // sees the line grow. The box is read afresh for every line, so ticking it mid-load shows the
    // rest growing; once it is unticked nothing handles messages until the load ends, so it stays
    // unticked and the rest of the points go over in one go.
    std::future<LoadOutcome> closing;
    for (std::size_t index = 0; index < data.count(); ++index) {
        if (!CheckBox1->isChecked()) {
            inProgress.showWaitCursor(true);
            // Nor does anything touch the lines or figures: the closing step, which only reads
            // them, adds the figures up on another thread beside the points.
            closing = std::async(std::launch::async | std::launch::deferred,
                                 [&] { return FinishLoad(data, reduced.figures, decimalSeparator); });
            AppendFigurePoints(*Series1, data, reduced.figures, reduced.days, index, FailedPoint::Skip);
            break;
        }
        inProgress.showWaitCursor(false);
        SwallowFailures([&] { plotLine(reduced, index); });
        if (m_closeRequested)
            return;
    }

    const SummaryLines texts =
        (closing.valid() ? closing.get() : FinishLoad(data, reduced.figures, decimalSeparator)).texts;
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

void TForm1::saveImage()
{
    // The loaded file's name with the format saved last, in the folder saved in last (else the
    // loaded file's own).
    const QFileInfo statistics(m_lastPath);
    const QString folder = !m_saveFolder.isEmpty()   ? m_saveFolder
                           : !m_lastPath.isEmpty()   ? statistics.absolutePath()
                                                     : QDir::homePath();
    const QString baseName = m_lastPath.isEmpty() ? QStringLiteral("chart") : statistics.completeBaseName();
    QString suggested = QDir(folder).filePath(baseName + u'.' + m_saveSuffix);
    // The statistics file as it was loaded and as its name leads now.
    std::vector<FileIdentity> protectedFiles;
    for (const std::optional<FileIdentity>& identity : {m_lastFileIdentity, m_lastFile.empty() ? std::nullopt : IdentityOfFile(m_lastFile)}) {
        if (identity)
            protectedFiles.push_back(*identity);
    }
    for (;;) {
        std::optional<SaveDialogAnswer> answer;
        try {
            answer = m_saveDialog ? m_saveDialog(this, suggested) : std::nullopt;
        } catch (const std::exception& e) {
            showErrorReport(e);
            return;
        }
        if (!answer)
            return;
        const SavedPictureName name = NameForSavedPicture(answer->path, answer->type);
        suggested = name.path;
        if (!name.format) {
            showErrorReport(UnsupportedPictureNameText(name.path));
            continue;
        }
        const std::filesystem::path out = LocalFilePath(name.path);
        bool exists = false;
        try {
            exists = CheckOutputTarget(out, protectedFiles);
        } catch (const OutputError& refusal) {
            showErrorReport(SaveRefusalText(name.path, refusal));
            return;
        }
        if (exists && m_replaceQuestion && !m_replaceQuestion(this, name.path))
            continue;
        m_saveFolder = QFileInfo(name.path).absolutePath();
        m_saveSuffix = ExtensionOf(*name.format);
        try {
            SavePicture(Chart1->picture(), *name.format, {Chart1->width(), Chart1->height()}, Chart1->devicePixelRatioF(),
                        out, protectedFiles);
        } catch (const OutputError& refusal) {
            showErrorReport(SaveRefusalText(name.path, refusal));
        } catch (const std::exception&) {
            // Drawing the picture fails only where its memory cannot be had.
            showErrorReport(SaveOutOfMemoryText(name.path));
        }
        return;
    }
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
