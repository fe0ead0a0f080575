#pragma once

#include "chart/Axis.h"
#include "chart/ChartInputParts.h"
#include "chart/ChartLayout.h"
#include "chart/ChartMenu.h"
#include "chart/ChartPicture.h"
#include "chart/ChartWording.h"
#include "chart/DateTicks.h"
#include "chart/LineSeries.h"
#include "chart/NumberText.h"
#include "chart/PeriodBars.h"
#include "chart/PictureState.h"
#include "chart/RepaintThrottle.h"
#include "chart/ScreenPicture.h"
#include "chart/TrendLines.h"
#include "chart/ViewHistory.h"
#include "chart/Viewport.h"

#include <QImage>
#include <QLocale>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QAction;
class QMenu;
class QPainter;

// The chart of one red line on the screen: a canvas that keeps the chart's state, paints it in
// order (the picture of title, axes, grid, line and legend, then the pointer's marks over it) and
// offers the commands that change it. Its parts do the rest: the wheel and the pinch
// (ChartMagnifier), the right drag, the touchpad's scroll and the arrow keys (ChartPanner), the
// rubber band, restore and the history's buttons (ChartZoomer), Shift + drag (ChartSelector), the
// keyboard cursor (ChartCursor), the pointer's readout (ReadoutTracker), the context menu (ChartMenu), the picture drawn off the
// window's thread (ScreenPicture) and what assistive technology hears (ChartAccessible).
class LineChartWidget : public QWidget {
    Q_OBJECT

public:
    explicit LineChartWidget(QWidget* parent = nullptr);
    ~LineChartWidget() override;

    // Puts the chart back as it was when constructed: no points, the automatic view, no views to
    // go back or forward to, the full stop and the comma, no title, the plain wording, no drag,
    // readout, open menu or focus. Its size, parent, connections and visibility stay, and so do the widths of the texts it
    // has measured, which depend on the font alone.
    void resetToFresh();

    LineSeries& series() { return m_series; }
    const LineSeries& series() const { return m_series; }

    // The view («Вид»): the line of days (nothing, the start) or one bar a period. A switch shows
    // the new view at automatic scaling as a step of the history, so that «Назад» returns to the
    // view before and its zoom.
    std::optional<PeriodKind> view() const { return m_state.viewport.periods(); }
    void setView(std::optional<PeriodKind> view);
    // The bars of the period view shown, made once a change of the points or the view; null in
    // the view by days.
    std::shared_ptr<const PeriodBars> periodBars() const;
    // What the plot shows a point of: the series, or with «Нарастающий итог» its running totals, or
    // in a period view the bars' own series of one point a period.
    const LineSeries& shownSeries() const;

    // «Скользящее среднее»: its window in days (7, 30 or 365), 0 while off (the start). Drawn in the
    // view by days only, beside the line, and not beside the running totals; a chart whose points
    // have no day draws none.
    int averageDays() const { return m_state.trends.averageDays; }
    void setAverageDays(int days);
    // «Нарастающий итог» (off at the start): the line shows each load's running total. A switch
    // shows the chart at automatic scaling as a step of the history, as a switch of view does.
    bool runningTotalShown() const { return m_state.trends.runningTotal; }
    void setRunningTotalShown(bool shown);
    // The daily goal («Цель…», none at the start; «Убрать цель» takes it away): a dashed line at it,
    // or beside the running totals the goal times the days so far, or in a period view a mark over
    // each bar; the automatic left axis takes it in, and the statistics box counts the days that
    // reached it. Kept through loads until changed or resetToFresh().
    std::optional<double> goal() const { return m_state.trends.goal; }
    void setGoal(std::optional<double> goal);
    // The lines of those choices over the points, made once a change of the points or the choices
    // and kept; null in a period view or while neither is chosen.
    std::shared_ptr<const TrendLines> trendLines() const;

    // The range an axis shows now: the points' own while automatic, else the fixed one.
    AxisRange axisRange(Axis axis) const;
    bool isAutomatic(Axis axis) const { return m_state.viewport.isAutomatic(axis); }

    // Zooms every axis by `percent` (105 in, 95 out) and repaints at once. Throws ChartError,
    // changing nothing, when a range would leave the double range.
    void zoomPercent(double percent);
    void restoreAutoScale();
    // Fixes the bottom and left axes at the values under `rect` (widget pixels).
    void zoomToRect(const QRect& rect);
    // Moves the content with the mouse by (dx, dy) pixels, as a right drag does.
    void scrollByPixels(int dx, int dy);
    // Moves the view by a tenth of the plot a column or row, the way an arrow key points.
    void panByTenth(int columns, int rows);
    // Scales the bottom and left spans by `factor` (below 1 zooms in) about `pixel`, whose values
    // stay under it, within the limits of zoomAbout(); as the wheel and the pinch do. Throws
    // ChartError, changing nothing, when a range would leave the double range.
    void zoomAtPixel(QPointF pixel, double factor, Viewport::ZoomAxes axes = Viewport::ZoomAxes::Both);
    // Moves the fixed axes, never zooming, so that (x, y) lies on the plot, a twentieth of the plot
    // in from the edge it was beyond; automatic axes show every point already. Throws ChartError,
    // changing nothing, when a range would leave the double range.
    void scrollToShow(double x, double y);
    // Fits the left axis to the points the bottom axis shows: their exact smallest and largest Y,
    // as automatic scaling gives them, found from the series' min/max summaries. «Подогнать по
    // высоте», and the Y key. Nothing happens while no point is in view.
    void fitHeightToView();
    // Whether the legend is drawn («Легенда», ticked at the start); without it the plot takes its
    // width.
    bool legendShown() const { return m_state.legend; }
    // Removes every point: the next one added is X = 0 again. The axes keep their state.
    void clearPoints();
    // Keeps the first `count` points only: the next one added is X = count. The axes keep their state.
    void removePointsFrom(std::size_t count);
    // Shows the view before or after the current one in the views this chart has had, without
    // recording it as a new one; nothing happens at either end.
    void goBack();
    void goForward();
    const ViewHistory& viewHistory() const { return m_state.history; }

    // The chart reads no regional settings of its own: it writes numbers with these separators,
    // the full stop and the comma until told otherwise, and an empty title until given one.
    void setNumberSeparators(QChar decimal, QChar group);
    NumberSeparators numberSeparators() const { return m_state.separators; }
    void setTitleText(const QString& text);
    QString titleText() const { return m_state.title; }
    // The words of the readout and the statistics box: plainChartWording() until told otherwise.
    void setWording(ChartWording wording);
    const ChartWording& wording() const { return m_state.wording; }
    // The regional settings the chart writes days in (the readout, the date axis): the C locale's
    // until told otherwise.
    void setDateLocale(const QLocale& locale);
    QLocale dateLocale() const { return m_state.dateLocale; }
    // Whether the bottom axis writes the points' days («Даты» under «Подписи оси X») rather than
    // their texts («Тексты точек», the start).
    bool xLabelsAreDates() const { return m_state.xLabelsAreDates; }
    void setXLabelsAreDates(bool dates);
    // Whether the statistics box shows the points in view while nothing is selected («Итоги
    // видимой части»).
    bool visibleStatisticsShown() const { return m_state.visibleStatistics; }
    void setVisibleStatisticsShown(bool shown);
    void setLegendShown(bool shown);

    // What the chart shows now, without the pointer's marks: drawn by paintEvent, and by anything
    // that wants the same picture at another size or on another device.
    ChartPicture picture() const;
    // Everything the picture on the screen is made of now, at the widget's own device pixel ratio.
    PictureState pictureState() const;
    // The picture as the screen shows it: the widget's size at the screen's device pixel ratio and
    // resolution, without the pointer's marks. Null when its memory cannot be had.
    QImage pictureImage() const;
    // Whether the picture for the screen is being drawn off this thread now. Points arriving while
    // the screen shows a picture are drawn so: the screen keeps the picture before them until the
    // new one is done, so the window never waits for the line. Any change of the points meanwhile
    // waits for that picture first; a stream of points that should not wait is handed over once
    // pictureDrawn() has come.
    bool isDrawingPicture() const { return m_screen.isDrawing(); }
    // The layout for the current size and state, and its plot area in widget pixels.
    // Kept until what it is made of changes: the reference holds until then.
    const ChartLayout& currentLayout() const;
    QRect plotArea() const { return currentLayout().plot; }

    // The point the readout names now (guide, ring and text), if any, and its text.
    std::optional<std::size_t> readoutPoint() const { return m_input->readout.point(); }
    QString readoutText() const { return m_input->readout.text(); }
    // Where the pointer is over the chart, while it is.
    std::optional<QPointF> pointer() const { return m_input->readout.pointer(); }
    // The keyboard cursor (ChartCursor): the point of shownSeries() it stands on while shown. Enter
    // and «Курсор с клавиатуры» show it on a chart that has points.
    std::optional<std::size_t> cursorPoint() const { return m_input->cursor.point(); }
    // The readout's text of the cursor's point, whether or not the pointer has the readout now.
    QString cursorText() const
    {
        const std::optional<std::size_t> point = cursorPoint();
        return point ? m_input->readout.textOf(*point) : QString();
    }
    void showCursor() { m_input->cursor.show(); }
    void hideCursor() { m_input->cursor.hide(); }
    // The stretch of X selected with Shift and a left drag, if any: it stays until Escape, a click,
    // another selection or «Очистить график».
    std::optional<std::pair<double, double>> selection() const { return m_input->selector.selection(); }
    void selectRange(double fromX, double toX) { m_input->selector.select(fromX, toX); }
    void clearSelection() { m_input->selector.clear(); }
    // What the statistics box shows now, one line each: the selected points' statistics, else with
    // «Итоги видимой части» ticked those of the points in view; empty when there is no box.
    QStringList statisticsText() const { return m_input->selector.statisticsText(); }
    // The statistics box's lines for every point of the view: made once a change of the points.
    QStringList wholeStatisticsText() const { return m_input->selector.wholeStatisticsText(); }
    // Puts statisticsText() on the clipboard, a line each.
    void copyStatistics();

    // The chart's context menu and its entries, for the window to extend.
    QMenu* contextMenu() const { return m_menu->menu(); }
    QAction* copyImageAction() const { return m_menu->copyImage(); }
    QAction* saveImageAction() const { return m_menu->saveImage(); }
    QAction* restoreAction() const { return m_menu->restore(); }
    QAction* backAction() const { return m_menu->back(); }
    QAction* forwardAction() const { return m_menu->forward(); }
    QAction* clearAction() const { return m_menu->clear(); }
    QAction* visibleStatisticsAction() const { return m_menu->visibleStatistics(); }
    QAction* pointTextsAction() const { return m_menu->pointTexts(); }
    QAction* datesAction() const { return m_menu->dates(); }
    QAction* legendAction() const { return m_menu->legend(); }
    QAction* cursorAction() const { return m_menu->cursor(); }
    // Opens the context menu at `globalPosition`.
    void showContextMenu(QPoint globalPosition);
    // What the chart tells assistive technology: the number of points and the visible ranges.
    QString accessibleSummary() const;

    // For the input parts. A change of view from a burst of input (the wheel, a pinch, the touchpad,
    // a right drag) is begun and ended around it, so that the burst is one step back.
    void beginViewStep(ViewSteps::Input input, std::int64_t timestampMs) { m_state.steps.begin(input, timestampMs); }
    void endViewStep() { m_state.steps.end(); }
    void startNewViewStep() { m_state.steps.startNew(); }
    // One drag at a time: a part that starts one claims it, and gives it back when it ends. While
    // one runs, the readout stays hidden and the wheel does nothing.
    bool claimDrag(const QObject* part)
    {
        if (m_dragOwner != nullptr && m_dragOwner != part)
            return false;
        m_dragOwner = part;
        return true;
    }
    void releaseDrag(const QObject* part)
    {
        if (m_dragOwner == part)
            m_dragOwner = nullptr;
    }
    bool isDragging() const { return m_dragOwner != nullptr; }

    QSize sizeHint() const override { return {569, 432}; }

public slots:
    // Puts pictureImage() on the clipboard.
    void copyImage();

signals:
    // "+" or "=", and "-", pressed on the focused chart: the window presses its zoom buttons, so
    // the counter beside them moves exactly as with a click.
    void zoomInRequested();
    void zoomOutRequested();
    // «Сохранить изображение…» chosen. The entry and its shortcut exist only while something is
    // connected here.
    void saveImageRequested();
    // A picture drawn off the window's thread has been taken for the screen, and none is being
    // drawn now.
    void pictureDrawn();
    // What the chart shows may have changed: its points, its view, or the separators and the
    // locale it writes with, so that periodBars() may give other bars. Emitted once the event
    // loop next runs after one or many changes, so that points appended one by one cost a
    // listener one call a turn of the loop, not one a point.
    void contentChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    // What a fresh chart starts with, apart from its points and its parts' own state.
    struct CanvasState {
        Viewport viewport;
        ViewHistory history;
        ViewSteps steps;
        NumberSeparators separators;
        QString title;
        ChartWording wording = plainChartWording();
        QLocale dateLocale = QLocale::c();
        DateTexts dateTexts;
        bool legend = true;
        bool xLabelsAreDates = false;
        bool visibleStatistics = false;
        TrendChoice trends;
    };

    Viewport::AutoRanges automaticRanges() const;
    // What the kept bars were made of: the view, the points and the locale of their labels.
    struct BarsSource {
        PeriodKind kind = PeriodKind::Month;
        std::size_t points = 0;
        // The lines without a figure are kept beside the points once a load has handed them all
        // over: they change the periods' days without a point more.
        std::size_t linesWithoutFigure = 0;
        std::uint64_t clears = 0;
        QLocale locale;
        friend bool operator==(const BarsSource&, const BarsSource&) = default;
    };
    // After any change of what the axes show: a step of the history, the readout no longer stands
    // on its point, and assistive technology hears of the new ranges.
    void viewChanged();
    void showView(const Viewport& view);
    void setOption(bool CanvasState::*option, bool on);
    // Whether the paint under way is for the screen (through the window's backing store), not a
    // render() or grab() into a picture, which must show the chart as it is at once.
    bool paintsToScreen() const;
    void drawFocusFrame(QPainter& painter, const ChartLayout& layout);
    // Called before every change of the points, the view or the texts' settings: contentChanged()
    // follows once the event loop runs.
    void noteContentChange();
    void showSaveEntryIfConnected();

    LineSeries m_series;
    // After the series: its drawing thread reads the points, and is waited for before they go.
    ScreenPicture m_screen;
    RepaintThrottle m_throttle;
    CanvasState m_state;
    const QObject* m_dragOwner = nullptr;
    mutable std::optional<PictureState> m_layoutState;
    mutable ChartLayout m_layout;
    mutable MeasuredTexts m_measuredTexts;
    mutable std::optional<BarsSource> m_barsSource;
    mutable std::shared_ptr<const PeriodBars> m_bars;
    // What the kept trend lines and their parts were made of: the points with their lines without
    // a figure and their loads, which a load adds after its points.
    struct TrendsSource {
        std::size_t points = 0;
        std::uint64_t clears = 0;
        std::size_t linesWithoutFigure = 0;
        std::size_t loads = 0;
        friend bool operator==(const TrendsSource&, const TrendsSource&) = default;
    };
    // No parts yet, and the hook that keeps the kept lines from changing under a picture being drawn.
    TrendParts freshTrendParts() const;
    std::function<void()> m_beforeTrendChange;
    mutable std::optional<TrendsSource> m_trendsSource;
    mutable TrendParts m_trendParts;
    mutable std::shared_ptr<const TrendLines> m_trends;
    std::unique_ptr<ChartMenu> m_menu;
    std::unique_ptr<ChartInputParts> m_input;
    QTimer m_contentNotice;
    // Assistive technology hears that the summary changed at most twice a second: a paced load
    // changes the points hundreds of times a second, and each telling has the summary worked out.
    QTimer m_descriptionNotice;
};
