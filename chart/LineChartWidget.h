#pragma once

#include "chart/Axis.h"
#include "chart/ChartLayout.h"
#include "chart/ChartPicture.h"
#include "chart/DateTicks.h"
#include "chart/LineSeries.h"
#include "chart/NumberText.h"
#include "chart/RangeStatistics.h"
#include "chart/ViewHistory.h"
#include "chart/Viewport.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QImage>
#include <QLocale>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <optional>

class QAction;
class QMenu;
class QPainter;

// The chart of one red line: title, left and bottom axes with dotted grid, legend, and its own
// mouse zoom, restore and scroll; around them the wheel, the touchpad, the keyboard, a readout of
// the point under the pointer and a context menu. All geometry comes from layoutChart() and is
// drawn by drawChart(); this class adds the pointer's marks and turns input into Viewport calls.
class LineChartWidget : public QWidget {
    Q_OBJECT

public:
    explicit LineChartWidget(QWidget* parent = nullptr);
    ~LineChartWidget() override;

    // Puts the chart back as it was when constructed: no points, the automatic view, no views to
    // go back or forward to, the full stop and the comma, no title, no drag, readout, open menu or
    // focus. Its size, parent, connections and visibility stay, and so do the widths of the texts it
    // has measured, which depend on the font alone. A member added to the chart is
    // reset here too; LineChartWidget.ResetLeavesItAsAFreshOne compares a used one with a fresh one.
    void resetToFresh();

    LineSeries& series() { return m_series; }
    const LineSeries& series() const { return m_series; }

    // The range an axis shows now: the points' own while automatic, else the fixed one.
    AxisRange axisRange(Axis axis) const;
    bool isAutomatic(Axis axis) const { return m_viewport.isAutomatic(axis); }

    // Zooms every axis by `percent` (105 in, 95 out) and repaints at once. Throws ChartError,
    // changing nothing, when a range would leave the double range.
    void zoomPercent(double percent);
    void restoreAutoScale();
    // Fixes the bottom and left axes at the values under `rect` (widget pixels).
    void zoomToRect(const QRect& rect);
    // Moves the content with the mouse by (dx, dy) pixels, as a right drag does.
    void scrollByPixels(int dx, int dy);
    // Scales the bottom and left spans by `factor` (below 1 zooms in) about `pixel`, whose values
    // stay under it, within the limits of zoomAbout(); as the wheel and the pinch do. Throws
    // ChartError, changing nothing, when a range would leave the double range.
    void zoomAtPixel(QPointF pixel, double factor, Viewport::ZoomAxes axes = Viewport::ZoomAxes::Both);
    // Fits the left axis to the points the bottom axis shows: their exact smallest and largest Y,
    // as automatic scaling gives them, found from the series' min/max summaries. «Подогнать по
    // высоте», and the Y key. Nothing happens while no point is in view.
    void fitHeightToView();
    // Whether the legend is drawn («Легенда», ticked at the start); without it the plot takes its
    // width.
    bool legendShown() const;
    void setLegendShown(bool shown);
    // Removes every point: the next one added is X = 0 again. The axes keep their state.
    void clearPoints();
    // Keeps the first `count` points only: the next one added is X = count. The axes keep their state.
    void removePointsFrom(std::size_t count);
    // Shows the view before or after the current one in the views this chart has had, without
    // recording it as a new one; nothing happens at either end.
    void goBack();
    void goForward();
    const ViewHistory& viewHistory() const { return m_history; }

    // The chart reads no regional settings of its own: it writes numbers with these separators,
    // the full stop and the comma until told otherwise, and an empty title until given one.
    void setNumberSeparators(QChar decimal, QChar group);
    NumberSeparators numberSeparators() const { return m_separators; }
    void setTitleText(const QString& text);
    QString titleText() const { return m_title; }
    // The regional settings the chart writes days in (the readout, the date axis): the C locale's
    // until told otherwise.
    void setDateLocale(const QLocale& locale);
    QLocale dateLocale() const { return m_dateLocale; }
    // Whether the bottom axis writes the points' days («Даты» under «Подписи оси X») rather than
    // their texts («Тексты точек», the start).
    bool xLabelsAreDates() const;
    void setXLabelsAreDates(bool dates);

    // What the chart shows now, without the pointer's marks: drawn by paintEvent, and by anything
    // that wants the same picture at another size or on another device.
    ChartPicture picture() const;
    // The picture as the screen shows it: the widget's size at the screen's device pixel ratio and
    // resolution, without the pointer's marks. Null when its memory cannot be had.
    QImage pictureImage() const;
    // Whether the picture for the screen is being drawn off this thread now. Points arriving while
    // the screen shows a picture are drawn so: the screen keeps the picture before them until the
    // new one is done, so the window never waits for the line. Any change of the points meanwhile
    // waits for that picture first; a stream of points that should not wait is handed over once
    // pictureDrawn() has come.
    bool isDrawingPicture() const { return m_drawInFlight; }
    // The layout for the current size and state, and its plot area in widget pixels.
    // Kept until what it is made of changes: the reference holds until then.
    const ChartLayout& currentLayout() const;
    QRect plotArea() const { return currentLayout().plot; }

    // The point the readout names now (guide, ring and text), if any, and its text.
    std::optional<std::size_t> readoutPoint() const { return m_readout; }
    QString readoutText() const;
    // The stretch of X selected with Shift and a left drag, if any: it stays until Escape, a click,
    // another selection or «Очистить график».
    std::optional<std::pair<double, double>> selection() const { return m_selection; }
    void selectRange(double fromX, double toX);
    void clearSelection();
    // What the statistics box shows now, one line each: the selected points' statistics, else with
    // «Итоги видимой части» ticked those of the points in view; empty when there is no box.
    QStringList statisticsText() const;
    // Puts statisticsText() on the clipboard, a line each.
    void copyStatistics();

    // The chart's context menu and its entries, for the window to extend.
    QMenu* contextMenu() const { return m_menu; }
    QAction* copyImageAction() const { return m_copyAction; }
    QAction* saveImageAction() const { return m_saveAction; }
    QAction* restoreAction() const { return m_restoreAction; }
    QAction* backAction() const { return m_backAction; }
    QAction* forwardAction() const { return m_forwardAction; }
    QAction* clearAction() const { return m_clearAction; }
    QAction* visibleStatisticsAction() const { return m_visibleStatisticsAction; }
    QAction* copyStatisticsAction() const { return m_copyStatisticsAction; }
    QAction* pointTextsAction() const { return m_pointTextsAction; }
    QAction* datesAction() const { return m_datesAction; }
    QAction* fitHeightAction() const { return m_fitHeightAction; }
    QAction* legendAction() const { return m_legendAction; }
    // What the chart tells assistive technology: the number of points and the visible ranges.
    QString accessibleSummary() const;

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

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    Viewport::AutoRanges automaticRanges() const;
    // The points changed: a repaint, at most once a refresh of the screen.
    void seriesChanged();
    void drawRubberBand(QPainter& painter) const;
    void drawReadout(QPainter& painter, const ChartLayout& layout) const;
    void drawSelection(QPainter& painter, const ChartLayout& layout) const;
    void drawStatisticsBox(QPainter& painter, const ChartLayout& layout) const;
    // The statistics the box shows now, if any, worked out again only when their points change.
    std::optional<RangeStatistics> shownStatistics() const;
    // Everything the picture without the pointer's marks is made of. The points are only ever
    // appended or all cleared, so their number and the clears stand for them. Equal keys give the
    // same layout and the same pixels, so a move of the pointer redraws only the marks.
    struct PictureKey {
        QSize size;
        qreal ratio = 1;
        AxisRange bottom;
        AxisRange left;
        QChar decimal;
        QChar group;
        QString title;
        QRgb background = 0;
        QString dateFormat;  // Empty while the bottom axis writes the points' texts.
        bool legend = true;
        std::size_t points = 0;
        std::uint64_t clears = 0;
        friend bool operator==(const PictureKey&, const PictureKey&) = default;
    };
    PictureKey currentKey() const;
    // Whether `now` is the picture of `shown` with points appended: the same state but for more
    // points and, on an axis that scales automatically, the range they take.
    bool onlyPointsAdded(const PictureKey& shown, const PictureKey& now) const;
    // Whether the paint under way is for the screen (through the window's backing store), not a
    // render() or grab() into a picture, which must show the chart as it is at once.
    bool paintsToScreen() const;
    // Makes `image` one of the chart's size at `ratio` device pixels a logical one and the screen's
    // resolution, keeping its memory where its size fits; false where its memory cannot be had.
    bool prepareImage(QImage& image, qreal ratio) const;
    // Starts drawing the picture of `key` at `layout` off this thread, into m_drawnPicture, and
    // says whether it could: not where that picture's memory cannot be had.
    bool startDrawing(const PictureKey& key, const ChartLayout& layout);
    // A picture drawn off this thread is done: the one drawn for `serial`, if still wanted, is
    // taken for the screen.
    void drawingFinished(std::uint64_t serial);
    // Waits for the picture being drawn off this thread, if any, and takes it.
    void waitForPicture();
    void takeDrawnPicture();
    void drawFocusFrame(QPainter& painter, const ChartLayout& layout);
    bool canStartDrag(const ChartLayout& layout, QPoint point) const;
    // Shows the readout for the pointer at `pointer` (widget pixels), or hides it.
    void showReadout(QPointF pointer);
    void hideReadout();
    // After the view has changed under a pointer that stays: the readout names what is now there.
    void refreshReadout();
    // After any change of what the axes show: the readout no longer stands on its point, and
    // assistive technology hears of the new ranges.
    void viewChanged();
    // What the input that changes the view next is, so that a burst of it makes one step back.
    enum class StepInput { Single, Wheel, TouchpadScroll, Pinch, RightDrag };
    void beginStepInput(StepInput input, std::int64_t timestampMs);
    void endStepInput()
    {
        m_nextInput = StepInput::Single;
        m_nextContinuesStep = false;
    }
    void showView(const Viewport& view);
    void updateHistoryActions();
    void panByTenth(int columns, int rows);
    void showContextMenu(QPoint globalPosition);
    void showSaveEntryIfConnected();

    LineSeries m_series;
    QElapsedTimer m_sincePaint;
    qint64 m_lastPaintMs = 0;
    QTimer m_repaintTimer;
    Viewport m_viewport;
    ViewHistory m_history;
    // The input of the next view change, and that of the last recorded one with its timestamp.
    StepInput m_nextInput = StepInput::Single;
    bool m_nextContinuesStep = false;
    StepInput m_lastInput = StepInput::Single;
    std::int64_t m_lastInputMs = 0;
    NumberSeparators m_separators;
    QString m_title;
    QLocale m_dateLocale = QLocale::c();
    DateTexts m_dateTexts;
    Qt::MouseButton m_dragButton = Qt::NoButton;
    QPoint m_pressPoint;
    QPoint m_lastPoint;
    // A right press scrolls only on the plot; without movement its release opens the menu.
    bool m_rightDragScrolls = false;
    bool m_rightDragMoved = false;
    std::optional<QRect> m_rubberBand;
    // A Shift + left drag selects instead of zooming; where it started, in X.
    bool m_selecting = false;
    double m_selectionStartX = 0;
    std::optional<std::pair<double, double>> m_selection;
    struct StatisticsCache {
        std::size_t first = 0;
        std::size_t last = 0;
        std::uint64_t clearCount = 0;
        RangeStatistics statistics;
    };
    mutable std::optional<StatisticsCache> m_statisticsCache;
    mutable std::optional<PictureKey> m_layoutKey;
    mutable ChartLayout m_layout;
    mutable MeasuredTexts m_measuredTexts;
    // The picture the screen shows, the state it shows and its layout, which the pointer's marks
    // over it take too.
    std::optional<PictureKey> m_pictureKey;
    QImage m_picture;
    ChartLayout m_pictureLayout;
    // The picture being drawn off this thread, while m_drawInFlight: only that thread touches
    // m_drawnPicture, m_drawnMs and m_drawnFailed, and this one does not change m_drawnKey and
    // m_drawnLayout, until it is done. It is no longer wanted once a
    // picture drawn on this thread has overtaken it; the serial tells its end from an earlier one's.
    bool m_drawInFlight = false;
    bool m_drawnWanted = false;
    std::uint64_t m_drawSerial = 0;
    QFuture<void> m_drawing;
    QImage m_drawnPicture;
    PictureKey m_drawnKey;
    ChartLayout m_drawnLayout;
    qint64 m_drawnMs = 0;
    bool m_drawnFailed = false;
    // One thread, kept while the chart lives, so that its fonts stay ready for the next picture.
    QThreadPool m_drawPool;
    std::optional<std::size_t> m_readout;
    // Where the pointer is over the chart, while it is.
    std::optional<QPointF> m_pointer;
    QMenu* m_menu = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_restoreAction = nullptr;
    QAction* m_backAction = nullptr;
    QAction* m_forwardAction = nullptr;
    QAction* m_clearAction = nullptr;
    QAction* m_visibleStatisticsAction = nullptr;
    QAction* m_copyStatisticsAction = nullptr;
    QAction* m_pointTextsAction = nullptr;
    QAction* m_datesAction = nullptr;
    QAction* m_fitHeightAction = nullptr;
    QAction* m_legendAction = nullptr;
};
