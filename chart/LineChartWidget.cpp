#include "chart/LineChartWidget.h"

#include "chart/ChartPicture.h"
#include "chart/Readout.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr double ReadoutRingRadiusPx = 4.5;

// A number of the accessible summary: up to 15 significant digits, the chart's decimal separator.
QString accessibleNumber(double value, NumberSeparators separators)
{
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', separators.decimal);
    return text;
}

// What a screen reader hears of the chart: its title as the name, and on demand the number of
// points and the visible ranges, worked out when asked rather than at every point added.
class ChartAccessible : public QAccessibleWidget {
public:
    explicit ChartAccessible(LineChartWidget* chart)
        : QAccessibleWidget(chart, QAccessible::Chart)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto* chart = static_cast<const LineChartWidget*>(widget());
        if (t == QAccessible::Name && chart->accessibleName().isEmpty())
            return chart->titleText();
        if (t == QAccessible::Description && chart->accessibleDescription().isEmpty())
            return chart->accessibleSummary();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* chartAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("LineChartWidget") && object != nullptr && object->isWidgetType())
        return new ChartAccessible(static_cast<LineChartWidget*>(object));
    return nullptr;
}

}

LineChartWidget::LineChartWidget(QWidget* parent)
    : QWidget(parent)
    , m_series([this] { update(); })
{
    static const bool accessibleInstalled = (QAccessible::installFactory(chartAccessibleFactory), true);
    Q_UNUSED(accessibleInstalled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicked or reached with Tab, the chart takes the keys; the pointer is followed for the readout.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);

    m_menu = new QMenu(this);
    m_copyAction = m_menu->addAction(QStringLiteral("Копировать изображение"), this, &LineChartWidget::copyImage);
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_saveAction = m_menu->addAction(QStringLiteral("Сохранить изображение…"), this,
                                     &LineChartWidget::saveImageRequested);
    m_saveAction->setShortcut(QKeySequence::Save);
    // Shown, and its shortcut live, once the window has connected a save to it.
    m_saveAction->setVisible(false);
    m_menu->addSeparator();
    // Alt with the arrows, as in a browser; the mouse's back and forward buttons do the same.
    m_backAction = m_menu->addAction(QStringLiteral("Назад"), this, &LineChartWidget::goBack);
    m_backAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_backAction->setShortcutContext(Qt::WidgetShortcut);
    m_forwardAction = m_menu->addAction(QStringLiteral("Вперёд"), this, &LineChartWidget::goForward);
    m_forwardAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    m_forwardAction->setShortcutContext(Qt::WidgetShortcut);
    m_restoreAction = m_menu->addAction(QStringLiteral("Исходный масштаб"), this, &LineChartWidget::restoreAutoScale);
    m_restoreAction->setShortcut(Qt::Key_Home);
    // Home acts on the focused chart only; the picture's shortcuts work anywhere in the window.
    m_restoreAction->setShortcutContext(Qt::WidgetShortcut);
    m_menu->addSeparator();
    m_clearAction = m_menu->addAction(QStringLiteral("Очистить график"), this, &LineChartWidget::clearPoints);
    addActions({m_copyAction, m_saveAction, m_backAction, m_forwardAction, m_restoreAction});
    updateHistoryActions();
}

void LineChartWidget::resetToFresh()
{
    m_menu->hide();
    hideReadout();
    clearFocus();
    m_series.clear();
    m_viewport = Viewport();
    m_history = ViewHistory();
    endStepInput();
    m_lastInput = StepInput::Single;
    m_lastInputMs = 0;
    m_separators = NumberSeparators();
    m_title.clear();
    m_dragButton = Qt::NoButton;
    m_pressPoint = QPoint();
    m_lastPoint = QPoint();
    m_rightDragScrolls = false;
    m_rightDragMoved = false;
    m_rubberBand.reset();
    m_readout.reset();
    updateHistoryActions();
    update();
}

Viewport::AutoRanges LineChartWidget::automaticRanges() const
{
    Viewport::AutoRanges ranges;
    ranges[Axis::Left] = m_series.yRange();
    ranges[Axis::Bottom] = m_series.xRange();
    return ranges;
}

AxisRange LineChartWidget::axisRange(Axis axis) const
{
    return m_viewport.range(axis, automaticRanges());
}

void LineChartWidget::zoomPercent(double percent)
{
    m_viewport.zoomPercent(percent, automaticRanges());
    viewChanged();
    // Painted before returning, not merely scheduled: a zoom pressed during a load's pause shows at
    // once, and the zoom buttons never leave the counter ahead of the picture.
    repaint();
}

void LineChartWidget::restoreAutoScale()
{
    m_viewport.restore();
    viewChanged();
    update();
}

void LineChartWidget::zoomToRect(const QRect& rect)
{
    const ChartLayout layout = currentLayout();
    m_viewport.zoomToPixels(layout.bottomMap, layout.leftMap, rect.left(), rect.top(), rect.right(), rect.bottom());
    viewChanged();
    update();
}

void LineChartWidget::scrollByPixels(int dx, int dy)
{
    const ChartLayout layout = currentLayout();
    m_viewport.scrollByPixels(layout.bottomMap, layout.leftMap, dx, dy);
    viewChanged();
    update();
}

void LineChartWidget::zoomAtPixel(QPointF pixel, double factor)
{
    const ChartLayout layout = currentLayout();
    const long double xValue = layout.bottomMap.toValue(pixel.x());
    const Viewport before = m_viewport;
    try {
        m_viewport.zoomAboutPixel(layout.bottomMap, layout.leftMap, pixel.x(), pixel.y(), factor, automaticRanges());
        // The new left labels may be wider or narrower, moving the plot's left edge: the value
        // under the pointer is put back there, so zooming in and out again returns to the start.
        const ChartLayout zoomed = currentLayout();
        if (zoomed.plot.left() != layout.plot.left())
            m_viewport.keepValueAtPixel(Axis::Bottom, zoomed.bottomMap, xValue, pixel.x());
    } catch (const ChartError&) {
        m_viewport = before;
        throw;
    }
    viewChanged();
    update();
}

void LineChartWidget::clearPoints()
{
    m_series.clear();
    viewChanged();
}

void LineChartWidget::goBack()
{
    if (const std::optional<Viewport> view = m_history.back())
        showView(*view);
}

void LineChartWidget::goForward()
{
    if (const std::optional<Viewport> view = m_history.forward())
        showView(*view);
}

void LineChartWidget::showView(const Viewport& view)
{
    m_viewport = view;
    viewChanged();
    update();
}

void LineChartWidget::beginStepInput(StepInput input, std::int64_t timestampMs)
{
    // A right drag is one step however slowly it moves: its press starts a new one.
    m_nextContinuesStep = input == m_lastInput
        && (input == StepInput::RightDrag || continuesBurst(m_lastInputMs, timestampMs));
    m_nextInput = input;
    m_lastInput = input;
    m_lastInputMs = timestampMs;
}

void LineChartWidget::updateHistoryActions()
{
    m_backAction->setEnabled(m_history.canGoBack());
    m_forwardAction->setEnabled(m_history.canGoForward());
}

void LineChartWidget::panByTenth(int columns, int rows)
{
    // A tenth of the plot per key press, edge to edge, so ten presses move the view by its own
    // width; it moves the way the arrow points.
    const ChartLayout layout = currentLayout();
    const QRect& plot = layout.plot;
    m_viewport.scrollByPixels(layout.bottomMap, layout.leftMap, -columns * (plot.right() - plot.left()) / 10.0,
                              -rows * (plot.bottom() - plot.top()) / 10.0);
    viewChanged();
    update();
}

void LineChartWidget::viewChanged()
{
    // Every change of view is a step back, unless it continues the burst of input before it. A view
    // shown by going back or forward is already the history's current one, so nothing is added.
    m_history.record(m_viewport, m_nextContinuesStep);
    if (m_nextInput == StepInput::Single)
        m_lastInput = StepInput::Single;
    endStepInput();
    updateHistoryActions();
    hideReadout();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void LineChartWidget::setNumberSeparators(QChar decimal, QChar group)
{
    m_separators = {decimal, group};
    update();
}

void LineChartWidget::setTitleText(const QString& text)
{
    m_title = text;
    update();
}

ChartPicture LineChartWidget::picture() const
{
    ChartPicture picture;
    picture.series = &m_series;
    picture.bottomRange = axisRange(Axis::Bottom);
    picture.leftRange = axisRange(Axis::Left);
    picture.separators = m_separators;
    picture.title = m_title;
    picture.background = palette().color(QPalette::Button);
    return picture;
}

QImage LineChartWidget::pictureImage() const
{
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(ratio);
    // The screen's resolution, so the texts come out the size they are in the window.
    image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    const ChartPicture shown = picture();
    QPainter painter(&image);
    drawChart(painter, shown, layoutPicture(shown, size(), &image), ratio);
    return image;
}

void LineChartWidget::copyImage()
{
    const QImage image = pictureImage();
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

ChartLayout LineChartWidget::currentLayout() const
{
    return layoutPicture(picture(), size(), this);
}

QString LineChartWidget::readoutText() const
{
    return m_readout ? ::readoutText(m_series, *m_readout) : QString();
}

QString LineChartWidget::accessibleSummary() const
{
    const AxisRange x = axisRange(Axis::Bottom);
    const AxisRange y = axisRange(Axis::Left);
    return QStringLiteral("Точек: %1. По горизонтали от %2 до %3, по вертикали от %4 до %5.")
        .arg(m_series.count())
        .arg(accessibleNumber(x.min, m_separators), accessibleNumber(x.max, m_separators),
             accessibleNumber(y.min, m_separators), accessibleNumber(y.max, m_separators));
}

void LineChartWidget::paintEvent(QPaintEvent*)
{
    m_series.markPainted();
    const ChartPicture shown = picture();
    const ChartLayout layout = layoutPicture(shown, size(), this);
    QPainter painter(this);
    drawChart(painter, shown, layout, devicePixelRatioF());
    drawReadoutRing(painter, layout);
    drawRubberBand(painter);
    if (hasFocus())
        drawFocusFrame(painter);
}

void LineChartWidget::drawRubberBand(QPainter& painter) const
{
    if (!m_rubberBand)
        return;
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_rubberBand->normalized());
}

void LineChartWidget::drawReadoutRing(QPainter& painter, const ChartLayout& layout) const
{
    if (!m_readout || *m_readout >= m_series.count())
        return;
    const QPointF centre(double(layout.bottomMap.toPixel(m_series.x(*m_readout))),
                         double(layout.leftMap.toPixel(m_series.y(*m_readout))));
    painter.save();
    painter.setClipRect(layout.plot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A white halo under a dark ring, so it shows on the red line and on the grid alike.
    painter.setPen(QPen(Qt::white, 3.5));
    painter.drawEllipse(centre, ReadoutRingRadiusPx, ReadoutRingRadiusPx);
    painter.setPen(QPen(QColor(0, 0, 160), 1.5));
    painter.drawEllipse(centre, ReadoutRingRadiusPx, ReadoutRingRadiusPx);
    painter.restore();
}

void LineChartWidget::drawFocusFrame(QPainter& painter)
{
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(1, 1, -1, -1);
    option.backgroundColor = palette().color(QPalette::Button);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    // The style's frame can be faint; a line in the highlight colour makes it plain to see.
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

bool LineChartWidget::canStartDrag(const ChartLayout& layout, QPoint point) const
{
    // The plot area with the strips of the left and bottom axes beside it; the line is inside.
    const QRect& plot = layout.plot;
    const QRect leftAxis(QPoint(0, plot.top()), QPoint(plot.left() - 1, plot.bottom()));
    const QRect bottomAxis(QPoint(plot.left(), plot.bottom() + 1), QPoint(plot.right(), height() - 1));
    return plot.contains(point) || leftAxis.contains(point) || bottomAxis.contains(point);
}

void LineChartWidget::showReadout(QPointF pointer)
{
    const ChartLayout layout = currentLayout();
    const std::optional<std::size_t> found = ::readoutPoint(m_series, layout.bottomMap, layout.plot, pointer);
    if (!found) {
        hideReadout();
        return;
    }
    if (found != m_readout) {
        m_readout = found;
        update();
    }
    // The label comes from a file: shown as plain text, never as markup.
    QToolTip::showText(mapToGlobal(pointer.toPoint()), Qt::convertFromPlainText(readoutText(), Qt::WhiteSpaceNoWrap),
                       this);
}

void LineChartWidget::hideReadout()
{
    if (!m_readout)
        return;
    m_readout.reset();
    QToolTip::hideText();
    update();
}

bool LineChartWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        // The pointer has rested: the readout appears, and then follows the pointer.
        if (m_dragButton == Qt::NoButton)
            showReadout(static_cast<QHelpEvent*>(event)->pos());
        event->accept();
        return true;
    case QEvent::NativeGesture: {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        // Each pinch is one step back, however many events it sends.
        if (gesture->gestureType() == Qt::BeginNativeGesture)
            m_lastInput = StepInput::Single;
        // A pinch reports the growth of its spread since the last event: 0.1 shows a tenth larger.
        if (gesture->gestureType() == Qt::ZoomNativeGesture && 1 + gesture->value() > 0) {
            beginStepInput(StepInput::Pinch, std::int64_t(gesture->timestamp()));
            try {
                zoomAtPixel(gesture->position(), 1 / (1 + gesture->value()));
            } catch (const ChartError&) {
                // A zoom beyond the double range is not taken; the view stays put.
            }
            endStepInput();
        }
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

void LineChartWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_dragButton != Qt::NoButton)
        return;
    hideReadout();
    if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
        if (event->button() == Qt::BackButton)
            goBack();
        else
            goForward();
        event->accept();
        return;
    }
    const QPoint point = event->position().toPoint();
    const ChartLayout layout = currentLayout();
    if (event->button() == Qt::LeftButton && canStartDrag(layout, point)) {
        m_dragButton = Qt::LeftButton;
    } else if (event->button() == Qt::RightButton) {
        // Anywhere on the chart a right click opens the menu; only on the plot does a drag scroll.
        m_dragButton = Qt::RightButton;
        m_rightDragScrolls = layout.plot.contains(point);
        m_rightDragMoved = false;
        m_lastInput = StepInput::Single;
    } else {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressPoint = point;
    m_lastPoint = point;
    event->accept();
}

void LineChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_dragButton == Qt::LeftButton) {
        m_rubberBand = QRect(m_pressPoint, point);
        update();
    } else if (m_dragButton == Qt::RightButton) {
        const QPoint delta = point - m_lastPoint;
        m_lastPoint = point;
        if (!delta.isNull()) {
            m_rightDragMoved = true;
            if (m_rightDragScrolls) {
                beginStepInput(StepInput::RightDrag, std::int64_t(event->timestamp()));
                try {
                    scrollByPixels(delta.x(), delta.y());
                } catch (const ChartError&) {
                    // A scroll that would leave the double range is not taken; the view stays put.
                }
                endStepInput();
            }
        }
    } else {
        // Once shown, the readout follows the pointer until it leaves every point's column.
        if (m_readout)
            showReadout(event->position());
        QWidget::mouseMoveEvent(event);
    }
}

void LineChartWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != m_dragButton || m_dragButton == Qt::NoButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    m_dragButton = Qt::NoButton;
    if (event->button() == Qt::LeftButton) {
        m_rubberBand.reset();
        switch (classifyDrag(m_pressPoint.x(), m_pressPoint.y(), point.x(), point.y())) {
        case DragAction::Zoom:
            try {
                zoomToRect(QRect(m_pressPoint, point));
            } catch (const ChartError&) {
                // A rectangle beyond the double range zooms to nothing; the view stays put.
            }
            break;
        case DragAction::Restore:
            restoreAutoScale();
            break;
        case DragAction::None:
            break;
        }
        update();
    } else if (!m_rightDragMoved && point == m_pressPoint) {
        showContextMenu(event->globalPosition().toPoint());
    }
    event->accept();
}

void LineChartWidget::wheelEvent(QWheelEvent* event)
{
    const QPointF pointer = event->position();
    const QRect plot = currentLayout().plot;
    if (!plot.contains(pointer.toPoint()) || m_dragButton != Qt::NoButton) {
        event->ignore();
        return;
    }
    const bool scrolls = !event->pixelDelta().isNull();
    beginStepInput(scrolls ? StepInput::TouchpadScroll : StepInput::Wheel, std::int64_t(event->timestamp()));
    try {
        // A touchpad's two-finger scroll carries pixels and pans like a right drag; a wheel's
        // notches zoom about the pointer.
        if (scrolls)
            scrollByPixels(event->pixelDelta().x(), event->pixelDelta().y());
        else if (event->angleDelta().y() != 0)
            zoomAtPixel(pointer, wheelZoomFactor(event->angleDelta().y()));
    } catch (const ChartError&) {
        // A zoom or pan beyond the double range is not taken; the view stays put.
    }
    endStepInput();
    event->accept();
}

void LineChartWidget::keyPressEvent(QKeyEvent* event)
{
    // Ctrl with "+" and "-" belongs to the window's shortcuts, not to these keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    try {
        switch (event->key()) {
        case Qt::Key_Left:
            panByTenth(-1, 0);
            break;
        case Qt::Key_Right:
            panByTenth(1, 0);
            break;
        case Qt::Key_Up:
            panByTenth(0, -1);
            break;
        case Qt::Key_Down:
            panByTenth(0, 1);
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            emit zoomInRequested();
            break;
        case Qt::Key_Minus:
            emit zoomOutRequested();
            break;
        case Qt::Key_Home:
        case Qt::Key_0:
            restoreAutoScale();
            break;
        case Qt::Key_Escape:
            if (m_dragButton != Qt::LeftButton) {
                QWidget::keyPressEvent(event);
                return;
            }
            // The rubber band goes; the release that follows does nothing.
            m_dragButton = Qt::NoButton;
            m_rubberBand.reset();
            update();
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
        }
    } catch (const ChartError&) {
        // A pan beyond the double range is not taken; the view stays put.
    }
    event->accept();
}

void LineChartWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse's menu opens on a right release without movement, so that a right drag can scroll;
    // the menu key and Shift+F10 open it here, at the middle of the plot.
    if (event->reason() != QContextMenuEvent::Mouse)
        showContextMenu(mapToGlobal(currentLayout().plot.center()));
    event->accept();
}

void LineChartWidget::showContextMenu(QPoint globalPosition)
{
    hideReadout();
    m_menu->popup(globalPosition);
}

void LineChartWidget::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void LineChartWidget::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void LineChartWidget::leaveEvent(QEvent* event)
{
    hideReadout();
    QWidget::leaveEvent(event);
}

void LineChartWidget::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&LineChartWidget::saveImageRequested))
        showSaveEntryIfConnected();
    QWidget::connectNotify(signal);
}

void LineChartWidget::disconnectNotify(const QMetaMethod& signal)
{
    // An invalid signal stands for a disconnection of everything.
    if (signal == QMetaMethod::fromSignal(&LineChartWidget::saveImageRequested) || !signal.isValid())
        showSaveEntryIfConnected();
    QWidget::disconnectNotify(signal);
}

void LineChartWidget::showSaveEntryIfConnected()
{
    // Called while Qt holds its lock on the connections, where asking about them would deadlock:
    // the answer is taken once the event loop next runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_saveAction != nullptr)
                m_saveAction->setVisible(isSignalConnected(QMetaMethod::fromSignal(&LineChartWidget::saveImageRequested)));
        },
        Qt::QueuedConnection);
}
