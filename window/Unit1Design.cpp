// The window's design: the constructor's steps, which build the controls from their design values,
// describe them to screen readers, and connect the commands to the handlers and to the window's parts.
#include "window/Unit1.h"

#include "chart/LineChartWidget.h"
#include "logic/EarningsSummary.h"
#include "logic/SwallowFailures.h"
#include "window/DesktopIdentity.h"
#include "window/FollowedFile.h"
#include "window/LoadGuard.h"
#include "window/PeriodTableWindow.h"
#include "window/PictureSaver.h"
#include "window/RecentFiles.h"
#include "batch/ChartTexts.h"
#include "batch/DisplayText.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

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

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
    , OpenDialog1(ShowOpenDialog)
{
    applyFormDesign();
    createChart();
    createPanel();
    createSummaryLabels();
    createZoomControls();
    createLoadControls();
    m_loadGuard = new LoadGuard(Button1, this);
    m_pictureSaver = std::make_unique<PictureSaver>(*Chart1, *this, [this](const QString& text) { showErrorReport(text); });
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

// «Таблица итогов…», then «Обновить», «Следить за файлом» and «Недавние файлы», in the chart's
// menu after its own entries, and the parts behind them.
void TForm1::createFileCommands()
{
    QMenu* menu = Chart1->contextMenu();
    menu->addSeparator();
    m_periodTable = new PeriodTableWindow(*Chart1, this, [this](const QString& text) { showErrorReport(text); });
    m_periodTableAction = menu->addAction(QStringLiteral("Таблица итогов…"), this, &TForm1::showPeriodTable);
    m_periodTableAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    m_periodTableAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_periodTableAction);
    menu->addSeparator();
    m_reloadAction = menu->addAction(QStringLiteral("Обновить"), this, &TForm1::reloadLastFile);
    m_reloadAction->setShortcut(QKeySequence(Qt::Key_F5));
    m_reloadAction->setShortcutContext(Qt::WindowShortcut);
    m_reloadAction->setEnabled(false);
    addAction(m_reloadAction);
    m_followAction = menu->addAction(QStringLiteral("Следить за файлом"));
    m_followAction->setCheckable(true);
    connect(m_followAction, &QAction::toggled, this, &TForm1::setFollowing);
    m_recentFiles = new RecentFiles(menu, this);
    connect(m_recentFiles, &RecentFiles::chosen, this, &TForm1::loadFilePath);

    m_followedFile = new FollowedFile(Chart1, this);
    connect(m_followedFile, &FollowedFile::updated, this,
            [this](FileFollower::Update& update) { SwallowFailures([&] { showFollowUpdate(update); }); });
    connect(m_followedFile, &FollowedFile::failed, this, [this](const QString& text) { showErrorReport(text); });
    connect(m_loadGuard, &LoadGuard::loadingChanged, this, &TForm1::loadingChanged);
}

