#include "chart/ChartMenu.h"

#include "chart/GoalDialog.h"
#include "chart/LineChartWidget.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include <iterator>

ChartMenu::ChartMenu(LineChartWidget& canvas)
    : m_canvas(canvas)
{
    m_menu = new QMenu(&canvas);
    m_copyImage = m_menu->addAction(QStringLiteral("Копировать изображение"), &canvas, &LineChartWidget::copyImage);
    m_copyImage->setShortcut(QKeySequence::Copy);
    m_saveImage = m_menu->addAction(QStringLiteral("Сохранить изображение…"), &canvas, &LineChartWidget::saveImageRequested);
    m_saveImage->setShortcut(QKeySequence::Save);
    // Shown, and its shortcut live, once the window has connected a save to it.
    m_saveImage->setVisible(false);
    m_menu->addSeparator();
    addViewChoices();
    addTrendChoices();
    addViewEntries();
    m_menu->addSeparator();
    addOptionEntries();
    m_menu->addSeparator();
    m_clear = m_menu->addAction(QStringLiteral("Очистить график"), &canvas, &LineChartWidget::clearPoints);
    canvas.addActions({m_copyImage, m_saveImage, m_back, m_forward, m_restore, m_fitHeight, m_cursor});
    // The menu key reaches the canvas as a context menu event, Shift+F10 as a key.
    canvas.installEventFilter(this);
    showOptions();
    showHistory();
}

void ChartMenu::addViewEntries()
{
    // Alt with the arrows, as in a browser; the mouse's back and forward buttons do the same.
    m_back = m_menu->addAction(QStringLiteral("Назад"), &m_canvas, &LineChartWidget::goBack);
    m_back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_forward = m_menu->addAction(QStringLiteral("Вперёд"), &m_canvas, &LineChartWidget::goForward);
    m_forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    m_restore = m_menu->addAction(QStringLiteral("Исходный масштаб"), &m_canvas, &LineChartWidget::restoreAutoScale);
    m_restore->setShortcut(Qt::Key_Home);
    m_fitHeight = m_menu->addAction(QStringLiteral("Подогнать по высоте"), &m_canvas, &LineChartWidget::fitHeightToView);
    m_fitHeight->setShortcut(Qt::Key_Y);
    m_cursor = m_menu->addAction(QStringLiteral("Курсор с клавиатуры"), &m_canvas, &LineChartWidget::showCursor);
    // Shown as «Enter», the key's name on most keyboards; the main Return key does the same.
    m_cursor->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    // These act on the focused chart only; the picture's shortcuts work anywhere in the window.
    for (QAction* action : {m_back, m_forward, m_restore, m_fitHeight, m_cursor})
        action->setShortcutContext(Qt::WidgetShortcut);
}

void ChartMenu::addViewChoices()
{
    m_viewMenu = m_menu->addMenu(QStringLiteral("Вид"));
    auto* group = new QActionGroup(m_menu);
    const std::optional<PeriodKind> views[] = {std::nullopt, PeriodKind::Week, PeriodKind::Month, PeriodKind::Quarter,
                                               PeriodKind::Year, PeriodKind::Weekday};
    for (const std::optional<PeriodKind> view : views) {
        QAction* action = m_viewMenu->addAction(viewName(view));
        action->setCheckable(true);
        group->addAction(action);
        // Chosen by the user only: a check set by showOptions() is the canvas's own view already.
        connect(action, &QAction::triggered, &m_canvas, [this, view] { m_canvas.setView(view); });
        m_views.push_back(action);
    }
}

void ChartMenu::addTrendChoices()
{
    m_averageMenu = m_menu->addMenu(QStringLiteral("Скользящее среднее"));
    // The reasons an entry is greyed are its tips, shown on hovering it in the menu.
    m_menu->setToolTipsVisible(true);
    m_averageMenu->setToolTipsVisible(true);
    auto* group = new QActionGroup(m_menu);
    std::vector<int> windows{0};
    windows.insert(windows.end(), std::begin(MovingAverage::WindowChoices), std::end(MovingAverage::WindowChoices));
    for (const int days : windows) {
        QAction* action = m_averageMenu->addAction(days == 0 ? QStringLiteral("Выкл") : averageWindowName(days));
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, &m_canvas, [this, days] { m_canvas.setAverageDays(days); });
        m_averages.push_back(action);
    }
    m_runningTotal = m_menu->addAction(QStringLiteral("Нарастающий итог"));
    m_runningTotal->setCheckable(true);
    connect(m_runningTotal, &QAction::triggered, &m_canvas, &LineChartWidget::setRunningTotalShown);
    m_goal = m_menu->addAction(QStringLiteral("Цель…"), this, &ChartMenu::askForGoal);
    m_removeGoal = m_menu->addAction(QStringLiteral("Убрать цель"), &m_canvas, [this] { m_canvas.setGoal(std::nullopt); });
}

void ChartMenu::askForGoal()
{
    closeGoalDialog();
    auto* dialog = new GoalDialog(&m_canvas, m_canvas.goal(), m_canvas.numberSeparators());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, &m_canvas, [this, dialog] { m_canvas.setGoal(dialog->goal()); });
    m_goalDialog = dialog;
    dialog->open();
}

void ChartMenu::closeGoalDialog()
{
    if (m_goalDialog)
        m_goalDialog->reject();
}

void ChartMenu::showTrendAvailability()
{
    const bool periods = m_canvas.view().has_value();
    const bool days = canAverage(m_canvas.series());
    const bool totals = m_canvas.runningTotalShown();
    QString averageReason;
    if (periods)
        averageReason = QStringLiteral("Только в виде «По дням»: столбец периода уже итог");
    else if (totals)
        averageReason = QStringLiteral("Не вместе с нарастающим итогом: средний день не на его шкале");
    else if (!days)
        averageReason = QStringLiteral("Ни у одной точки нет даты: окну в днях нечего усреднять");
    QAction* average = m_averageMenu->menuAction();
    average->setEnabled(averageReason.isEmpty());
    average->setToolTip(averageReason.isEmpty() ? QStringLiteral("Среднее точек за последние дни до дня каждой точки")
                                                : averageReason);
    average->setStatusTip(average->toolTip());
    const QString totalReason = periods ? QStringLiteral("Только в виде «По дням»: столбец периода уже итог") : QString();
    m_runningTotal->setEnabled(totalReason.isEmpty());
    m_runningTotal->setToolTip(totalReason.isEmpty() ? QStringLiteral("Сумма каждой загрузки от её первой точки")
                                                     : totalReason);
    m_runningTotal->setStatusTip(m_runningTotal->toolTip());
}

void ChartMenu::addOptionEntries()
{
    m_legend = m_menu->addAction(QStringLiteral("Легенда"));
    m_legend->setCheckable(true);
    connect(m_legend, &QAction::toggled, &m_canvas, &LineChartWidget::setLegendShown);
    QMenu* xLabels = m_menu->addMenu(QStringLiteral("Подписи оси X"));
    m_xLabels = xLabels;
    auto* xLabelsGroup = new QActionGroup(m_menu);
    m_pointTexts = xLabels->addAction(QStringLiteral("Тексты точек"));
    m_dates = xLabels->addAction(QStringLiteral("Даты"));
    for (QAction* action : {m_pointTexts, m_dates}) {
        action->setCheckable(true);
        xLabelsGroup->addAction(action);
    }
    connect(m_dates, &QAction::toggled, &m_canvas, &LineChartWidget::setXLabelsAreDates);
    m_visibleStatistics = m_menu->addAction(QStringLiteral("Итоги видимой части"));
    m_visibleStatistics->setCheckable(true);
    connect(m_visibleStatistics, &QAction::toggled, &m_canvas, &LineChartWidget::setVisibleStatisticsShown);
    m_copyStatistics = m_menu->addAction(QStringLiteral("Копировать итоги"), &m_canvas, &LineChartWidget::copyStatistics);
}

void ChartMenu::showOptions()
{
    // The canvas is the state's one home; the entries show it, and changing them changes it, so a
    // check set here comes back to the canvas as the value it already has.
    m_legend->setChecked(m_canvas.legendShown());
    (m_canvas.xLabelsAreDates() ? m_dates : m_pointTexts)->setChecked(true);
    m_visibleStatistics->setChecked(m_canvas.visibleStatisticsShown());
    // The bottom axis's labels are the view by days' own: a period view writes its periods.
    m_xLabels->menuAction()->setEnabled(!m_canvas.view());
    const std::optional<PeriodKind> view = m_canvas.view();
    m_views[view ? static_cast<std::size_t>(*view) + 1 : 0]->setChecked(true);
    for (std::size_t i = 0; i < m_averages.size(); ++i) {
        const int days = i == 0 ? 0 : MovingAverage::WindowChoices[i - 1];
        if (days == m_canvas.averageDays())
            m_averages[i]->setChecked(true);
    }
    m_runningTotal->setChecked(m_canvas.runningTotalShown());
    m_removeGoal->setEnabled(m_canvas.goal().has_value());
    showTrendAvailability();
}

void ChartMenu::showHistory()
{
    m_back->setEnabled(m_canvas.viewHistory().canGoBack());
    m_forward->setEnabled(m_canvas.viewHistory().canGoForward());
}

void ChartMenu::showSaveEntry(bool shown)
{
    m_saveImage->setVisible(shown);
}

void ChartMenu::popup(QPoint globalPosition)
{
    m_copyStatistics->setEnabled(!m_canvas.statisticsText().isEmpty());
    // The points' days may have come or gone with a load since the menu last showed.
    showTrendAvailability();
    m_menu->popup(globalPosition);
}

bool ChartMenu::eventFilter(QObject* watched, QEvent* event)
{
    // The mouse's menu opens on a right release without movement, so that a right drag can scroll;
    // the menu key and Shift+F10 open it here, at the middle of the plot. Qt makes a context menu
    // event of the menu key only.
    if (watched != &m_canvas)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        m_canvas.showContextMenu(m_canvas.mapToGlobal(m_canvas.currentLayout().plot.center()));
        return true;
    }
    if (event->type() != QEvent::ContextMenu)
        return false;
    if (static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Mouse)
        m_canvas.showContextMenu(m_canvas.mapToGlobal(m_canvas.currentLayout().plot.center()));
    event->accept();
    return true;
}
