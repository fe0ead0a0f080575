#pragma once

#include "chart/Axis.h"
#include "chart/ChartLayout.h"
#include "chart/ChartPicture.h"
#include "chart/LineSeries.h"
#include "chart/NumberText.h"
#include "chart/Viewport.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// The chart of one red line: title, left and bottom axes with dotted grid, legend, and its own
// mouse zoom, restore and scroll. All geometry comes from layoutChart(); this class paints it and
// turns mouse events into Viewport calls.
class LineChartWidget : public QWidget {
    Q_OBJECT

public:
    explicit LineChartWidget(QWidget* parent = nullptr);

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

    // The chart reads no regional settings of its own: it writes numbers with these separators,
    // the full stop and the comma until told otherwise, and an empty title until given one.
    void setNumberSeparators(QChar decimal, QChar group);
    NumberSeparators numberSeparators() const { return m_separators; }
    void setTitleText(const QString& text);
    QString titleText() const { return m_title; }

    // What the chart shows now, without the pointer's marks: drawn by paintEvent, and by anything
    // that wants the same picture at another size or on another device.
    ChartPicture picture() const;
    // The layout for the current size and state, and its plot area in widget pixels.
    ChartLayout currentLayout() const;
    QRect plotArea() const { return currentLayout().plot; }

    QSize sizeHint() const override { return {569, 432}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Viewport::AutoRanges automaticRanges() const;
    void drawRubberBand(QPainter& painter) const;
    bool canStartDrag(const ChartLayout& layout, QPoint point) const;

    LineSeries m_series;
    Viewport m_viewport;
    NumberSeparators m_separators;
    QString m_title;
    Qt::MouseButton m_dragButton = Qt::NoButton;
    QPoint m_pressPoint;
    QPoint m_lastPoint;
    std::optional<QRect> m_rubberBand;
};
