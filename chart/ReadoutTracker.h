#pragma once

#include "chart/ChartInput.h"

#include <QPointF>
#include <QString>

#include <cstddef>
#include <optional>

class QPainter;

// The readout of the point under the pointer: it follows every move over the plot, names the point
// nearest in X with a guide through its column, a ring on it and its text, and goes while a drag
// runs or the pointer leaves. Where the view lies between two points, zoomed in so deep that it
// shows neither, it names the two beside the pointer, so the user knows where the view is. It takes
// no event: the others see every move too.
class ReadoutTracker : public ChartInput {
public:
    using ChartInput::ChartInput;

    std::optional<std::size_t> point() const { return m_point; }
    std::optional<QPointF> pointer() const { return m_pointer; }
    QString text() const;
    // The readout's text for `point` of the series the plot shows.
    QString textOf(std::size_t point) const;
    // After the view has changed under a pointer that stays: the readout names what is now there.
    void refresh();
    void hide();
    // Puts the readout on `point` and keeps it there, whatever the view, until the pointer moves,
    // unpin() or hide(): the keyboard cursor's readout.
    void pin(std::size_t point);
    void unpin();
    bool isPinned() const { return m_pinned; }
    // Draws the guide, the ring and the text at `layout`, the layout of the picture under them.
    void draw(QPainter& painter, const ChartLayout& layout) const;

protected:
    bool handle(QEvent& event) override;

private:
    void show(QPointF pointer);
    // The point before the view where the view lies between two points of the view by days.
    std::optional<std::size_t> pointBeforeEmptyView() const;
    void drawTextBox(QPainter& painter, const QRect& plot, QPointF at, const QString& text) const;

    std::optional<QPointF> m_pointer;
    std::optional<std::size_t> m_point;
    // The point before the view, while the view shows none and lies between it and the next.
    std::optional<std::size_t> m_before;
    bool m_pinned = false;
};
