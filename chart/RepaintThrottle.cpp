/*
 * Paints at once where a frame has passed since painted(), else arms the single-shot timer once
 * for that frame's rest.
 */
#include "chart/RepaintThrottle.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

RepaintThrottle::RepaintThrottle(QWidget& widget)
    : m_widget(widget)
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &widget, qOverload<>(&QWidget::update));
}

void RepaintThrottle::pointsChanged(qint64 lastDrawMs)
{
    const QScreen* screen = m_widget.screen();
    const double refreshHz = screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
    // At 60 Hz and a 20 ms draw, max(17, 160) spaces paints 160 ms apart.
    const auto frameMs = std::max(static_cast<qint64>(std::ceil(1000 / refreshHz)), std::min<qint64>(8 * lastDrawMs, 250));
    // Before any paint, or after reset(), a whole frame counts as passed.
    const qint64 sincePaint = m_sincePaint.isValid() ? m_sincePaint.elapsed() : frameMs;
    if (sincePaint >= frameMs)
        m_widget.update();
    else if (!m_timer.isActive())
        m_timer.start(int(frameMs - sincePaint));
}

void RepaintThrottle::reset()
{
    m_timer.stop();
    m_sincePaint.invalidate();
}
