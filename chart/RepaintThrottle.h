#pragma once

#include <QElapsedTimer>
#include <QTimer>

class QWidget;

// Points can arrive far faster than a screen shows them (a paced load, a followed file): a widget
// asked to repaint for them is painted at most once a refresh of the screen, the first at once, and
// never for more than an eighth of the time, so a picture that takes long to draw does not slow the
// points down. It still changes at least four times a second, however long it takes.
class RepaintThrottle {
public:
    explicit RepaintThrottle(QWidget& widget);

    // The points changed; the last picture took `lastDrawMs` to draw.
    void pointsChanged(qint64 lastDrawMs);
    // The widget is being painted now.
    void painted() { m_sincePaint.start(); }
    void reset();

private:
    QWidget& m_widget;
    QElapsedTimer m_sincePaint;
    QTimer m_timer;
};
