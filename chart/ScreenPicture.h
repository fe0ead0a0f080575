#pragma once

#include "chart/ChartLayout.h"
#include "chart/PictureState.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <cstdint>
#include <optional>

class QPainter;
class QWidget;

// The picture the screen shows of a chart, drawn once for each state it shows and kept, so that the
// pointer's marks, which change with every move, are drawn over a copy. Points added to a picture on
// the screen are drawn off the window's thread: the screen keeps the picture before them until the
// new one is done, so the window never waits for the line. Whoever changes the points must call
// waitForDrawing() first, since that thread reads them.
class ScreenPicture : public QObject {
    Q_OBJECT

public:
    // `canvas` is the widget whose size and resolution the pictures take.
    explicit ScreenPicture(QWidget& canvas);
    ~ScreenPicture() override;

    // Paints the picture of `state` (its ratio that of `painter`'s device) at `layout` on `painter`:
    // the kept one where it shows `state`; where `state` only adds points to it and the paint is for
    // `screen`, the kept one while the new one is drawn off this thread; else one drawn now. Gives
    // the layout of what was painted, where the pointer's marks go.
    const ChartLayout& paint(QPainter& painter, const PictureState& state, const ChartLayout& layout, bool screen,
                             bool bottomAutomatic, bool leftAutomatic);

    bool isDrawing() const { return m_drawInFlight; }
    // Waits for the picture being drawn off this thread, if any, and takes it.
    void waitForDrawing();
    // What the pictures were drawn with may have changed (a palette, a font, a screen): the next
    // paint draws afresh.
    void invalidate() { m_shown.reset(); }
    // Forgets every picture and its memory, after waiting for the one being drawn.
    void clear();
    // How long the last picture took to draw, in milliseconds.
    qint64 lastDrawMs() const { return m_lastDrawMs; }

signals:
    // A picture drawn off this thread has been taken for the screen (or failed, and is drawn at the
    // next paint), and none is being drawn now.
    void drawn();

private:
    // Makes `image` one of the canvas's size at `ratio` and the screen's resolution, keeping its
    // memory where its size fits; false where its memory cannot be had.
    bool prepareImage(QImage& image, qreal ratio) const;
    bool startDrawing(const PictureState& state, const ChartLayout& layout);
    void drawNow(const PictureState& state, const ChartLayout& layout);
    void drawingFinished(std::uint64_t serial);
    void take();

    QWidget& m_canvas;
    // The picture the screen shows, the state it shows and its layout.
    std::optional<PictureState> m_shown;
    QImage m_image;
    ChartLayout m_layout;
    qint64 m_lastDrawMs = 0;
    // The picture being drawn off this thread, while m_drawInFlight: only that thread touches
    // m_drawnImage, m_drawnMs and m_drawnFailed, and this one does not change m_drawnState and
    // m_drawnLayout, until it is done. It is no longer wanted once a picture drawn on this thread
    // has overtaken it; the serial tells its end from an earlier one's.
    bool m_drawInFlight = false;
    bool m_drawnWanted = false;
    std::uint64_t m_drawSerial = 0;
    QFuture<void> m_drawing;
    QImage m_drawnImage;
    PictureState m_drawnState;
    ChartLayout m_drawnLayout;
    qint64 m_drawnMs = 0;
    bool m_drawnFailed = false;
    // One thread, kept while the chart lives, so that its fonts stay ready for the next picture.
    QThreadPool m_pool;
};
