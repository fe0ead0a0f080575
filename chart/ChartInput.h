#pragma once

#include "chart/ChartLayout.h"

#include <QKeyEvent>
#include <QObject>
#include <QPoint>

class LineChartWidget;

// One way of handling the chart's input, as a plotting library's magnifier, panner, zoomer and
// picker are: an object that filters the canvas's events and turns them into the canvas's commands.
// An event it takes goes no further; one it leaves goes to the other parts and then to the canvas.
class ChartInput : public QObject {
public:
    explicit ChartInput(LineChartWidget& canvas);

protected:
    LineChartWidget& canvas() const { return m_canvas; }
    // Whether `event` was taken.
    virtual bool handle(QEvent& event) = 0;

private:
    bool eventFilter(QObject* watched, QEvent* event) final;

    LineChartWidget& m_canvas;
};

// Where a point of the chart lies: the plot, the strips of the left and bottom axes beside it (a
// drag or the wheel may start there), or elsewhere (the title, the legend, the corners).
enum class ChartArea { Plot, LeftAxis, BottomAxis, Outside };
ChartArea chartAreaAt(const ChartLayout& layout, int chartHeight, QPoint point);

// Whether a key press carries no modifier the chart's keys leave to others: Shift and the keypad's
// own are part of the key ("+" is Shift+= on many layouts), Ctrl belongs to the window's shortcuts.
inline bool isPlainKey(const QKeyEvent& event)
{
    return (event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
}
