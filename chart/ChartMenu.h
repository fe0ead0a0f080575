#pragma once

#include <QObject>
#include <QPointer>
#include <QPoint>

#include <vector>

class GoalDialog;
class LineChartWidget;
class QAction;
class QMenu;

// The chart's context menu, built from the canvas's commands: the picture's copy and save, the view,
// the moving average, the running total and the goal, the history, restore and fit, the legend, the bottom axis's labels, the statistics box, and clearing.
// It opens on a right click (the panner tells it), the menu key and Shift+F10; the window adds its
// own entries after these.
class ChartMenu : public QObject {
public:
    explicit ChartMenu(LineChartWidget& canvas);

    QMenu* menu() const { return m_menu; }
    QAction* copyImage() const { return m_copyImage; }
    QAction* saveImage() const { return m_saveImage; }
    QAction* restore() const { return m_restore; }
    QAction* back() const { return m_back; }
    QAction* forward() const { return m_forward; }
    QAction* clear() const { return m_clear; }
    QAction* visibleStatistics() const { return m_visibleStatistics; }
    QAction* pointTexts() const { return m_pointTexts; }
    QAction* dates() const { return m_dates; }
    QAction* legend() const { return m_legend; }
    QAction* cursor() const { return m_cursor; }
    // «Вид»: «По дням» first, then the period views, in the order of the menu.
    QMenu* viewMenu() const { return m_viewMenu; }
    const std::vector<QAction*>& viewActions() const { return m_views; }
    // «Скользящее среднее»: «Выкл», then a window each of MovingAverage::WindowChoices.
    QMenu* averageMenu() const { return m_averageMenu; }
    const std::vector<QAction*>& averageActions() const { return m_averages; }
    QAction* runningTotal() const { return m_runningTotal; }
    // «Цель…», which opens a GoalDialog, and «Убрать цель», greyed while there is none.
    QAction* goal() const { return m_goal; }
    QAction* removeGoal() const { return m_removeGoal; }
    // Closes the goal's dialog, if open, as Cancel does.
    void closeGoalDialog();

    void popup(QPoint globalPosition);
    // The entries that show the canvas's options, and its history, as they stand now.
    void showOptions();
    void showHistory();
    // Shows «Сохранить изображение…», and makes its shortcut live, while `shown`.
    void showSaveEntry(bool shown);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void addViewEntries();
    void addOptionEntries();
    void addViewChoices();
    void addTrendChoices();
    // Greys what the chart cannot draw now, saying why in the entry's tip.
    void showTrendAvailability();
    void askForGoal();

    LineChartWidget& m_canvas;
    QMenu* m_menu = nullptr;
    QAction* m_copyImage = nullptr;
    QAction* m_saveImage = nullptr;
    QAction* m_restore = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    QAction* m_fitHeight = nullptr;
    QAction* m_clear = nullptr;
    QAction* m_visibleStatistics = nullptr;
    QAction* m_copyStatistics = nullptr;
    QAction* m_pointTexts = nullptr;
    QAction* m_dates = nullptr;
    QAction* m_legend = nullptr;
    QAction* m_cursor = nullptr;
    QMenu* m_xLabels = nullptr;
    QMenu* m_viewMenu = nullptr;
    std::vector<QAction*> m_views;
    QMenu* m_averageMenu = nullptr;
    std::vector<QAction*> m_averages;
    QAction* m_runningTotal = nullptr;
    QAction* m_goal = nullptr;
    QAction* m_removeGoal = nullptr;
    QPointer<GoalDialog> m_goalDialog;
};
