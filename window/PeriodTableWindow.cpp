#include "window/PeriodTableWindow.h"

#include "batch/DisplayText.h"
#include "chart/LineChartWidget.h"
#include "logic/PeriodTable.h"
#include "window/PeriodTableModel.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The name --totals gives the kind, which the CSV's name carries.
QString KindName(PeriodKind kind)
{
    switch (kind) {
    case PeriodKind::Week:
        return QStringLiteral("week");
    case PeriodKind::Month:
        return QStringLiteral("month");
    case PeriodKind::Quarter:
        return QStringLiteral("quarter");
    case PeriodKind::Year:
        return QStringLiteral("year");
    case PeriodKind::Weekday:
        return QStringLiteral("weekday");
    }
    return {};
}

// The least time between two refreshes while the chart changes, and the most.
constexpr qint64 LeastRefreshGapMs = 100;
constexpr qint64 MostRefreshGapMs = 1000;

}  // namespace

PeriodTableWindow::PeriodTableWindow(LineChartWidget& chart, QWidget* parent, ErrorReport report)
    : QWidget(parent, Qt::Window)
    , m_chart(chart)
    , m_report(std::move(report))
    , m_saveDialog(ShowCsvSaveDialog)
    , m_replaceQuestion([](QWidget* dialogParent, const QString& path) {
        return AskToReplace(dialogParent, path, QStringLiteral("Сохранить таблицу итогов"));
    })
{
    setWindowTitle(QStringLiteral("Таблица итогов"));
    createControls();
    createCommands();
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &PeriodTableWindow::refresh);
    connect(&m_chart, &LineChartWidget::contentChanged, this, &PeriodTableWindow::chartChanged);
}

PeriodTableWindow::~PeriodTableWindow() = default;

void PeriodTableWindow::createControls()
{
    m_heading = new QLabel(this);
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setWordWrap(true);

    m_model = new PeriodTableModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("periodTable"));
    m_table->setModel(m_model);
    m_table->setAccessibleName(QStringLiteral("Итоги по периодам"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(PeriodTableModel::PeriodColumn, Qt::AscendingOrder);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // One height for every row, from the font: nothing is measured row by row.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_heading->setBuddy(m_table);

    m_linesWithoutDay = new QLabel(this);
    m_linesWithoutDay->setTextFormat(Qt::PlainText);

    m_saveButton = new QPushButton(QStringLiteral("Сохранить как CSV…"), this);
    connect(m_saveButton, &QPushButton::clicked, this, &PeriodTableWindow::saveCsv);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_linesWithoutDay);
    // The buttons keep to the right whether or not the count beside them shows.
    bottom->addStretch(1);
    bottom->addWidget(m_saveButton);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);
}

void PeriodTableWindow::createCommands()
{
    const auto addCommand = [this](const QString& text, const QKeySequence& key, auto handler) {
        auto* action = new QAction(text, m_table);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, handler);
        m_table->addAction(action);
        return action;
    };
    addCommand(QStringLiteral("Копировать"), QKeySequence::Copy, &PeriodTableWindow::copySelectedRows);
    addCommand(QStringLiteral("Выделить всё"), QKeySequence::SelectAll, [this] { m_table->selectAll(); });
    m_saveAction = addCommand(QStringLiteral("Сохранить как CSV…"), QKeySequence::Save, &PeriodTableWindow::saveCsv);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void PeriodTableWindow::setStatisticsFile(const QString& shownPath, const std::filesystem::path& file)
{
    m_statistics.set(shownPath, file);
}

void PeriodTableWindow::open()
{
    const bool first = !isVisible();
    if (first) {
        refresh();
        // Wide enough for the columns as the texts need them, and some thirty rows high: sized
        // from the font and the texts, so the same on any screen density.
        const int width = m_table->horizontalHeader()->length() + m_table->verticalScrollBar()->sizeHint().width()
                          + 2 * m_table->frameWidth() + 2 * layout()->contentsMargins().left();
        const int height = m_table->verticalHeader()->defaultSectionSize() * 30;
        QSize size(std::max(width, sizeHint().width()), std::max(height, sizeHint().height()));
        // Never beyond the screen it opens on, whatever its scale.
        if (const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : this->screen())
            size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
        resize(size);
    }
    // Just made fresh: the show need not make them again.
    m_freshForShow = first;
    show();
    raise();
    activateWindow();
    m_table->setFocus();
    if (!m_table->currentIndex().isValid() && m_model->rowCount() > 0)
        m_table->setCurrentIndex(m_model->index(0, 0));
}

void PeriodTableWindow::showEvent(QShowEvent* event)
{
    // Changes are not followed while hidden.
    if (!std::exchange(m_freshForShow, false))
        refresh();
    QWidget::showEvent(event);
}

PeriodKind PeriodTableWindow::shownKind() const
{
    return m_chart.view().value_or(PeriodKind::Month);
}

void PeriodTableWindow::chartChanged()
{
    // A hidden table is brought up to date when shown.
    if (!isVisible() || m_refreshTimer.isActive())
        return;
    m_refreshTimer.start(static_cast<int>(std::clamp(8 * m_lastRefreshMs, LeastRefreshGapMs, MostRefreshGapMs)));
}

void PeriodTableWindow::refresh()
{
    QElapsedTimer clock;
    clock.start();
    m_refreshTimer.stop();
    const PeriodKind kind = shownKind();
    std::shared_ptr<const PeriodBars> bars = m_chart.periodBars();
    // In the view by days the table shows the months: the chart keeps no bars for that view.
    if (!bars) {
        const LineSeries& points = m_chart.series();
        bars = makePeriodBars(points, kind, daysWithoutFigureOf(points), m_chart.dateLocale());
    }
    const QChar decimal = m_chart.numberSeparators().decimal;
    m_model->setTotals(std::shared_ptr<const PeriodTotals>(bars, &bars->totals),
                       decimal.unicode() < 0x80 ? static_cast<char>(decimal.unicode()) : '.', m_chart.dateLocale());
    m_heading->setText(headingText());
    const QString withoutDay = linesWithoutDayText();
    m_linesWithoutDay->setText(withoutDay);
    m_linesWithoutDay->setVisible(!withoutDay.isEmpty());
    // A table without a period has nothing to save: --totals of such a file says only how many
    // lines lack a day, which the window says beneath the table.
    const bool anyRow = m_model->rowCount() > 0;
    m_saveButton->setEnabled(anyRow);
    m_saveAction->setEnabled(anyRow);
    setWindowTitle(QStringLiteral("Таблица итогов — %1").arg(viewName(kind)));
    // The columns take the widths of their texts once a view, not at every new day.
    if (m_columnsSizedFor != kind && m_model->rowCount() > 0) {
        m_table->resizeColumnsToContents();
        m_columnsSizedFor = kind;
    }
    m_lastRefreshMs = clock.elapsed();
}

QString PeriodTableWindow::headingText() const
{
    const PeriodTotals* totals = m_model->totals();
    const std::size_t periods = totals != nullptr ? totals->periods.size() : 0;
    QString text = QStringLiteral("%1: %2").arg(viewName(shownKind()), countWithNoun(periods, u"период", u"периода", u"периодов"));
    if (!m_chart.view())
        text += QStringLiteral(". График показывает дни; другие итоги — в меню графика «Вид»");
    return text;
}

QString PeriodTableWindow::linesWithoutDayText() const
{
    const PeriodTotals* totals = m_model->totals();
    if (totals == nullptr || totals->linesWithoutDay == 0)
        return {};
    return QStringLiteral("без даты: ") + countWithNoun(totals->linesWithoutDay, u"строка", u"строки", u"строк");
}

QString PeriodTableWindow::selectedRowsText() const
{
    QModelIndexList rows = m_table->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QString text;
    for (const QModelIndex& row : rows)
        text += m_model->rowTexts(row.row()).join(u'\t') + u'\n';
    return text;
}

void PeriodTableWindow::copySelectedRows()
{
    const QString text = selectedRowsText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void PeriodTableWindow::saveCsv()
{
    const std::shared_ptr<const PeriodTotals> totals = m_model->sharedTotals();
    if (!totals || totals->periods.empty())
        return;
    const SaveDialogStart start = m_statistics.saveStart(m_saveFolder, QStringLiteral("totals"),
                                                         QStringLiteral("-%1.csv").arg(KindName(totals->kind)));
    const std::vector<FileIdentity> protectedFiles = m_statistics.protectedFiles();
    const ProtectedSave save{*this, m_replaceQuestion, m_report, QStringLiteral("таблицу")};
    save.offerDialog(m_saveDialog, start, [&](const SaveDialogAnswer& answer, SaveDialogStart& next) {
        // A name without an extension is given the CSV's; any other is the user's choice.
        QString path = answer.path;
        if (QFileInfo(path).fileName().lastIndexOf(u'.') <= 0)
            path += QStringLiteral(".csv");
        next = StartAfterRefusal(answer, path);
        return save.saveAs(path, protectedFiles, [&](const std::filesystem::path& out) {
            m_saveFolder = QFileInfo(path).absolutePath();
            WriteOutputFile(out, TotalsCsv(*totals), protectedFiles);
        });
    });
}
