#include "chart/ScreenPicture.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <QtMath>

namespace {

// ThreadSanitizer does not see the order that Qt's thread pool and futures give, whose locks are
// Qt's own: in a build with it, the hand-over of a picture to the drawing thread and back is told
// to it here, so that what it still reports is a real race. Elsewhere these do nothing.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
void HandOver(void* address) { __tsan_release(address); }
void TakeOver(void* address) { __tsan_acquire(address); }
#else
void HandOver(void*) {}
void TakeOver(void*) {}
#endif

}

ScreenPicture::ScreenPicture(QWidget& canvas)
    : m_canvas(canvas)
{
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

ScreenPicture::~ScreenPicture()
{
    m_pool.waitForDone();
}

const ChartLayout& ScreenPicture::paint(QPainter& painter, const PictureState& state, const ChartLayout& layout,
                                        bool screen, bool bottomAutomatic, bool leftAutomatic)
{
    const ChartLayout* marksLayout = &layout;
    if (m_shown != state || m_image.isNull()) {
        // Points added to the picture on the screen: it stays there until the one with them is
        // drawn off this thread.
        if (screen && m_shown && !m_image.isNull() && onlyPointsAdded(*m_shown, state, bottomAutomatic, leftAutomatic)
            && (m_drawInFlight || startDrawing(state, layout)))
            marksLayout = &m_layout;
        else
            drawNow(state, layout);
    }
    if (m_shown)
        painter.drawImage(QPointF(0, 0), m_image);
    else
        drawChart(painter, state.picture, layout, state.ratio);
    return *marksLayout;
}

void ScreenPicture::drawNow(const PictureState& state, const ChartLayout& layout)
{
    // A picture being drawn off this thread shows an earlier state than this one.
    m_drawnWanted = false;
    m_shown.reset();
    if (!prepareImage(m_image, state.ratio))
        return;
    // How long the picture takes to draw, which spaces out the repaints that points ask for.
    QElapsedTimer drawing;
    drawing.start();
    QPainter onPicture(&m_image);
    drawChart(onPicture, state.picture, layout, state.ratio);
    m_lastDrawMs = drawing.elapsed();
    m_shown = state;
    m_layout = layout;
}

bool ScreenPicture::prepareImage(QImage& image, qreal ratio) const
{
    const QSize pixels(qCeil(m_canvas.width() * ratio), qCeil(m_canvas.height() * ratio));
    if (image.size() != pixels)
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.setDevicePixelRatio(ratio);
    image.setDotsPerMeterX(qRound(m_canvas.logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(m_canvas.logicalDpiY() / 0.0254));
    return true;
}

bool ScreenPicture::startDrawing(const PictureState& state, const ChartLayout& layout)
{
    if (!prepareImage(m_drawnImage, state.ratio))
        return false;
    m_drawnState = state;
    m_drawnLayout = layout;
    m_drawInFlight = true;
    m_drawnWanted = true;
    const std::uint64_t serial = ++m_drawSerial;
    // This thread leaves m_drawnLayout and m_drawnState alone until the drawing is done; the points
    // are the series' own, which no change touches until then (waitForDrawing() runs before any).
    HandOver(this);
    m_drawing = QtConcurrent::run(&m_pool, [this, serial] {
        TakeOver(this);
        QElapsedTimer drawing;
        drawing.start();
        try {
            QPainter onPicture(&m_drawnImage);
            drawChart(onPicture, m_drawnState.picture, m_drawnLayout, m_drawnState.ratio);
            m_drawnFailed = false;
        } catch (...) {
            // Whatever it was, the window hears that this picture is done.
            m_drawnFailed = true;
        }
        m_drawnMs = drawing.elapsed();
        HandOver(this);
        QMetaObject::invokeMethod(this, [this, serial] { drawingFinished(serial); }, Qt::QueuedConnection);
    });
    return true;
}

void ScreenPicture::drawingFinished(std::uint64_t serial)
{
    if (m_drawInFlight && serial == m_drawSerial)
        take();
    if (!m_drawInFlight)
        emit drawn();
}

void ScreenPicture::waitForDrawing()
{
    if (!m_drawInFlight)
        return;
    m_drawing.waitForFinished();
    take();
}

void ScreenPicture::take()
{
    TakeOver(this);
    m_drawInFlight = false;
    if (!m_drawnWanted)
        return;
    if (m_drawnFailed) {
        // Drawn again at the next paint, on this thread, as any picture that could not be drawn.
        m_shown.reset();
    } else {
        m_image.swap(m_drawnImage);
        m_shown = m_drawnState;
        m_layout = m_drawnLayout;
        m_lastDrawMs = m_drawnMs;
    }
    m_canvas.update();
}

void ScreenPicture::clear()
{
    waitForDrawing();
    m_shown.reset();
    m_image = QImage();
    m_layout = ChartLayout();
    m_drawnImage = QImage();
    m_drawnLayout = ChartLayout();
    m_lastDrawMs = 0;
}
