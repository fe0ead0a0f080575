#include "chart/LineChartWidget.h"

#include "chart/ChartPicture.h"
#include "chart/Readout.h"
#include "logic/Windows1251.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QBackingStore>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTransform>
#include <QScreen>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// `pixel` kept within [from, to], whatever it is: beyond the double range, or not a number at all
// where the range it was mapped from has no width left.
double PixelWithin(long double pixel, double from, double to)
{
    return pixel >= from ? (pixel <= to ? double(pixel) : to) : from;
}

// Room between the readout's text and its frame.
constexpr double ReadoutPaddingPx = 3;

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
    , m_series([this] { seriesChanged(); }, [this] { waitForPicture(); })
{
    static const bool accessibleInstalled = (QAccessible::installFactory(chartAccessibleFactory), true);
    Q_UNUSED(accessibleInstalled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicked or reached with Tab, the chart takes the keys; the pointer is followed for the readout.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_repaintTimer.setSingleShot(true);
    connect(&m_repaintTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_drawPool.setMaxThreadCount(1);
    m_drawPool.setExpiryTimeout(-1);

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
    m_fitHeightAction = m_menu->addAction(QStringLiteral("Подогнать по высоте"), this, &LineChartWidget::fitHeightToView);
    m_fitHeightAction->setShortcut(Qt::Key_Y);
    m_fitHeightAction->setShortcutContext(Qt::WidgetShortcut);
    m_menu->addSeparator();
    m_legendAction = m_menu->addAction(QStringLiteral("Легенда"));
    m_legendAction->setCheckable(true);
    m_legendAction->setChecked(true);
    connect(m_legendAction, &QAction::toggled, this, [this] {
        refreshReadout();
        update();
    });
    QMenu* xLabels = m_menu->addMenu(QStringLiteral("Подписи оси X"));
    auto* xLabelsGroup = new QActionGroup(this);
    m_pointTextsAction = xLabels->addAction(QStringLiteral("Тексты точек"));
    m_datesAction = xLabels->addAction(QStringLiteral("Даты"));
    for (QAction* action : {m_pointTextsAction, m_datesAction}) {
        action->setCheckable(true);
        xLabelsGroup->addAction(action);
    }
    m_pointTextsAction->setChecked(true);
    connect(xLabelsGroup, &QActionGroup::triggered, this, [this] { update(); });
    m_visibleStatisticsAction = m_menu->addAction(QStringLiteral("Итоги видимой части"));
    m_visibleStatisticsAction->setCheckable(true);
    connect(m_visibleStatisticsAction, &QAction::toggled, this, [this] { update(); });
    m_copyStatisticsAction = m_menu->addAction(QStringLiteral("Копировать итоги"), this, &LineChartWidget::copyStatistics);
    m_menu->addSeparator();
    m_clearAction = m_menu->addAction(QStringLiteral("Очистить график"), this, &LineChartWidget::clearPoints);
    addActions({m_copyAction, m_saveAction, m_backAction, m_forwardAction, m_restoreAction, m_fitHeightAction});
    updateHistoryActions();
}

LineChartWidget::~LineChartWidget()
{
    m_drawPool.waitForDone();
}

void LineChartWidget::seriesChanged()
{
    // Points can arrive far faster than a screen shows them (a paced load, a followed file): they
    // are painted at most once a refresh of the screen, the first at once, and never for more than
    // an eighth of the time, so a picture that takes long to draw does not slow the points down.
    const double refreshHz = screen() != nullptr && screen()->refreshRate() > 1 ? screen()->refreshRate() : 60;
    // The picture still changes at least four times a second, however long it takes.
    const auto frameMs = std::max(static_cast<qint64>(std::ceil(1000 / refreshHz)), std::min<qint64>(8 * m_lastPaintMs, 250));
    const qint64 sincePaint = m_sincePaint.isValid() ? m_sincePaint.elapsed() : frameMs;
    if (sincePaint >= frameMs)
        update();
    else if (!m_repaintTimer.isActive())
        m_repaintTimer.start(int(frameMs - sincePaint));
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
    m_dateLocale = QLocale::c();
    m_dateTexts = DateTexts();
    m_pointTextsAction->setChecked(true);
    m_visibleStatisticsAction->setChecked(false);
    m_legendAction->setChecked(true);
    m_repaintTimer.stop();
    m_sincePaint.invalidate();
    m_lastPaintMs = 0;
    m_dragButton = Qt::NoButton;
    m_pressPoint = QPoint();
    m_lastPoint = QPoint();
    m_rightDragScrolls = false;
    m_rightDragMoved = false;
    m_rubberBand.reset();
    m_selecting = false;
    m_selectionStartX = 0;
    m_selection.reset();
    m_statisticsCache.reset();
    m_layoutKey.reset();
    m_layout = ChartLayout();
    // The widths of texts measured so far stay: they hold nothing of the chart's state, and a fresh
    // chart measures the same widths.
    // Clearing the points above waited for any picture being drawn.
    m_pictureKey.reset();
    m_picture = QImage();
    m_pictureLayout = ChartLayout();
    m_drawnPicture = QImage();
    m_drawnLayout = ChartLayout();
    m_readout.reset();
    m_pointer.reset();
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
    const ChartLayout& layout = currentLayout();
    m_viewport.zoomToPixels(layout.bottomMap, layout.leftMap, rect.left(), rect.top(), rect.right(), rect.bottom());
    viewChanged();
    update();
}

void LineChartWidget::scrollByPixels(int dx, int dy)
{
    const ChartLayout& layout = currentLayout();
    m_viewport.scrollByPixels(layout.bottomMap, layout.leftMap, dx, dy);
    viewChanged();
    update();
}

void LineChartWidget::zoomAtPixel(QPointF pixel, double factor, Viewport::ZoomAxes axes)
{
    const ChartLayout layout = currentLayout();
    const long double xValue = layout.bottomMap.toValue(pixel.x());
    const Viewport before = m_viewport;
    try {
        m_viewport.zoomAboutPixel(layout.bottomMap, layout.leftMap, pixel.x(), pixel.y(), factor, automaticRanges(), axes);
        // The new left labels may be wider or narrower, moving the plot's left edge: the value
        // under the pointer is put back there, so zooming in and out again returns to the start.
        const ChartLayout& zoomed = currentLayout();
        if (zoomed.plot.left() != layout.plot.left())
            m_viewport.keepValueAtPixel(Axis::Bottom, zoomed.bottomMap, xValue, pixel.x());
    } catch (const ChartError&) {
        m_viewport = before;
        throw;
    }
    viewChanged();
    update();
}

void LineChartWidget::fitHeightToView()
{
    const AxisRange x = axisRange(Axis::Bottom);
    const std::optional<std::pair<std::size_t, std::size_t>> points = pointsWithin(m_series, x.min, x.max);
    if (!points)
        return;
    const auto [lowest, highest] = m_series.yMinMax(points->first, points->second);
    m_viewport.setRange(Axis::Left, {lowest, highest});
    viewChanged();
    update();
}

bool LineChartWidget::legendShown() const
{
    return m_legendAction->isChecked();
}

void LineChartWidget::setLegendShown(bool shown)
{
    m_legendAction->setChecked(shown);
}

void LineChartWidget::clearPoints()
{
    m_series.clear();
    m_selection.reset();
    viewChanged();
}

void LineChartWidget::selectRange(double fromX, double toX)
{
    m_selection = std::pair{std::min(fromX, toX), std::max(fromX, toX)};
    update();
}

void LineChartWidget::clearSelection()
{
    if (!m_selection)
        return;
    m_selection.reset();
    update();
}

std::optional<RangeStatistics> LineChartWidget::shownStatistics() const
{
    std::optional<std::pair<std::size_t, std::size_t>> points;
    if (m_selection) {
        points = pointsWithin(m_series, m_selection->first, m_selection->second);
    } else if (m_visibleStatisticsAction->isChecked()) {
        const AxisRange range = axisRange(Axis::Bottom);
        points = pointsWithin(m_series, range.min, range.max);
    }
    if (!points)
        return std::nullopt;
    const auto [first, last] = *points;
    if (!m_statisticsCache || m_statisticsCache->first != first || m_statisticsCache->last != last
        || m_statisticsCache->clearCount != m_series.clearCount())
        m_statisticsCache = StatisticsCache{first, last, m_series.clearCount(), statisticsOf(m_series, first, last)};
    return m_statisticsCache->statistics;
}

QStringList LineChartWidget::statisticsText() const
{
    const std::optional<RangeStatistics> statistics = shownStatistics();
    if (!statistics)
        return {};
    // The summary's own decimal separator: the chart's is always one that its code page holds.
    const std::string decimal = Utf8ToWindows1251(QString(m_separators.decimal).toStdString());
    return statisticsLines(m_series, *statistics, decimal.size() == 1 ? decimal[0] : '.', m_dateLocale);
}

void LineChartWidget::copyStatistics()
{
    const QStringList lines = statisticsText();
    if (!lines.isEmpty())
        QGuiApplication::clipboard()->setText(lines.join(u'\n') + u'\n');
}

void LineChartWidget::removePointsFrom(std::size_t count)
{
    if (count >= m_series.count())
        return;
    m_series.truncate(count);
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
    const ChartLayout& layout = currentLayout();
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
    refreshReadout();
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

void LineChartWidget::setDateLocale(const QLocale& locale)
{
    m_dateLocale = locale;
    m_dateTexts = DateTextsOf(locale);
    update();
}

bool LineChartWidget::xLabelsAreDates() const
{
    return m_datesAction->isChecked();
}

void LineChartWidget::setXLabelsAreDates(bool dates)
{
    (dates ? m_datesAction : m_pointTextsAction)->setChecked(true);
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
    if (xLabelsAreDates())
        picture.dateLabels = m_dateTexts;
    picture.legend = legendShown();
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

LineChartWidget::PictureKey LineChartWidget::currentKey() const
{
    // What picture() is made of, read from the chart's state without making it: its fonts are
    // always the chart's own, so they are left out.
    PictureKey key;
    key.size = size();
    key.ratio = devicePixelRatioF();
    key.bottom = axisRange(Axis::Bottom);
    key.left = axisRange(Axis::Left);
    key.decimal = m_separators.decimal;
    key.group = m_separators.group;
    key.title = m_title;
    key.background = palette().color(QPalette::Button).rgba();
    if (xLabelsAreDates())
        key.dateFormat = m_dateTexts.dayMonthYear + u'|' + m_dateTexts.locale.name() + u'|' + m_dateTexts.monthNames.join(u',');
    key.legend = legendShown();
    key.points = m_series.count();
    key.clears = m_series.clearCount();
    return key;
}

const ChartLayout& LineChartWidget::currentLayout() const
{
    const PictureKey key = currentKey();
    if (m_layoutKey != key) {
        m_layout = layoutPicture(picture(), size(), this, &m_measuredTexts);
        m_layoutKey = key;
    }
    return m_layout;
}

QString LineChartWidget::readoutText() const
{
    return m_readout ? ::readoutText(m_series, *m_readout, m_dateLocale) : QString();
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

bool LineChartWidget::onlyPointsAdded(const PictureKey& shown, const PictureKey& now) const
{
    PictureKey same = now;
    same.points = shown.points;
    if (isAutomatic(Axis::Bottom))
        same.bottom = shown.bottom;
    if (isAutomatic(Axis::Left))
        same.left = shown.left;
    return now.points > shown.points && same == shown;
}

bool LineChartWidget::paintsToScreen() const
{
    // Qt paints a widget for the screen redirected into its window's backing store; render() and
    // grab() redirect it into their own device. Should Qt ever paint otherwise, every picture is
    // drawn at once, as for render().
    QBackingStore* store = window()->backingStore();
    return store != nullptr && redirected(nullptr) == store->paintDevice();
}

bool LineChartWidget::prepareImage(QImage& image, qreal ratio) const
{
    const QSize pixels(qCeil(width() * ratio), qCeil(height() * ratio));
    if (image.size() != pixels)
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.setDevicePixelRatio(ratio);
    image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    return true;
}

bool LineChartWidget::startDrawing(const PictureKey& key, const ChartLayout& layout)
{
    if (!prepareImage(m_drawnPicture, key.ratio))
        return false;
    m_drawnKey = key;
    m_drawnLayout = layout;
    m_drawInFlight = true;
    m_drawnWanted = true;
    const std::uint64_t serial = ++m_drawSerial;
    // The picture is a copy, and this thread leaves m_drawnLayout and m_drawnKey alone until the
    // drawing is done; the points are the series' own, which no change touches until then
    // (waitForPicture() runs before any).
    m_drawing = QtConcurrent::run(&m_drawPool, [this, serial, shown = picture()] {
        QElapsedTimer drawing;
        drawing.start();
        try {
            QPainter onPicture(&m_drawnPicture);
            drawChart(onPicture, shown, m_drawnLayout, m_drawnKey.ratio);
            m_drawnFailed = false;
        } catch (...) {
            // Whatever it was, the window hears that this picture is done.
            m_drawnFailed = true;
        }
        m_drawnMs = drawing.elapsed();
        QMetaObject::invokeMethod(this, [this, serial] { drawingFinished(serial); }, Qt::QueuedConnection);
    });
    return true;
}

void LineChartWidget::drawingFinished(std::uint64_t serial)
{
    if (m_drawInFlight && serial == m_drawSerial)
        takeDrawnPicture();
    if (!m_drawInFlight)
        emit pictureDrawn();
}

void LineChartWidget::waitForPicture()
{
    if (!m_drawInFlight)
        return;
    m_drawing.waitForFinished();
    takeDrawnPicture();
}

void LineChartWidget::takeDrawnPicture()
{
    m_drawInFlight = false;
    if (!m_drawnWanted)
        return;
    if (m_drawnFailed) {
        // Drawn again at the next paint, on this thread, as any picture that could not be drawn.
        m_pictureKey.reset();
    } else {
        m_picture.swap(m_drawnPicture);
        m_pictureKey = m_drawnKey;
        m_pictureLayout = m_drawnLayout;
        m_lastPaintMs = m_drawnMs;
    }
    update();
}

void LineChartWidget::paintEvent(QPaintEvent*)
{
    m_series.markPainted();
    m_sincePaint.start();
    const ChartLayout& layout = currentLayout();
    QPainter painter(this);
    // The device pixels a logical one takes where this paint lands: the screen's, or an image's
    // that render() draws the widget into.
    const QTransform& toDevice = painter.deviceTransform();
    const qreal ratio = toDevice.m11();
    const bool plainScale = toDevice.type() <= QTransform::TxScale && ratio > 0 && toDevice.m22() == ratio;
    PictureKey key = *m_layoutKey;
    key.ratio = ratio;
    // The picture is drawn once for each state it shows and kept: the pointer's marks, which change
    // with every move, are drawn over the copy, at the layout of that picture.
    const ChartLayout* marksLayout = &layout;
    if (plainScale && (m_pictureKey != key || m_picture.isNull())) {
        // Points added to the picture on the screen: it stays there until the one with them is
        // drawn off this thread.
        if (m_pictureKey && !m_picture.isNull() && onlyPointsAdded(*m_pictureKey, key) && paintsToScreen()
            && (m_drawInFlight || startDrawing(key, layout))) {
            marksLayout = &m_pictureLayout;
        } else {
            // A picture being drawn off this thread shows an earlier state than this one.
            m_drawnWanted = false;
            m_pictureKey.reset();
            if (prepareImage(m_picture, ratio)) {
                // How long the picture takes to draw, which spaces out the repaints that points ask for.
                QElapsedTimer drawing;
                drawing.start();
                QPainter onPicture(&m_picture);
                drawChart(onPicture, picture(), layout, ratio);
                m_lastPaintMs = drawing.elapsed();
                m_pictureKey = key;
                m_pictureLayout = layout;
            }
        }
    }
    if (plainScale && m_pictureKey) {
        painter.drawImage(QPointF(0, 0), m_picture);
    } else {
        drawChart(painter, picture(), layout, devicePixelRatioF());
    }
    // The focus frame goes under the pointer's marks, so a ring on the plot's edge stays whole.
    if (hasFocus())
        drawFocusFrame(painter, *marksLayout);
    drawSelection(painter, *marksLayout);
    drawStatisticsBox(painter, *marksLayout);
    drawReadout(painter, *marksLayout);
    drawRubberBand(painter);
}

void LineChartWidget::drawRubberBand(QPainter& painter) const
{
    if (!m_rubberBand)
        return;
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_rubberBand->normalized());
}

void LineChartWidget::drawReadout(QPainter& painter, const ChartLayout& layout) const
{
    if (!m_readout || *m_readout >= m_series.count())
        return;
    // A point far above or below the plot (zoomed in on one axis only) may lie beyond any pixel a
    // painter can take: its ring stands just off the plot's edge, out of sight, and its text inside.
    const QRect& plot = layout.plot;
    const QPointF point(PixelWithin(layout.bottomMap.toPixel(m_series.x(*m_readout)), plot.left() - 16.0, plot.right() + 16.0),
                        PixelWithin(layout.leftMap.toPixel(m_series.y(*m_readout)), plot.top() - 16.0, plot.bottom() + 16.0));
    const QString text = readoutText();
    const QFontMetricsF metrics(font());
    const QSizeF textSize(metrics.horizontalAdvance(text) + 2 * ReadoutPaddingPx + 1,
                          metrics.height() + 2 * ReadoutPaddingPx);
    const ReadoutMarks marks = placeReadout(point, textSize, plot);
    painter.save();
    // The guide runs down the plot; the ring is drawn whole even where its point lies on the plot's
    // edge, over the frame.
    painter.setClipRect(plot.adjusted(-8, -8, 8, 8));
    painter.setPen(QPen(QColor(0, 0, 160, 110), 1));
    painter.drawLine(QPointF(marks.guideX, plot.top()), QPointF(marks.guideX, plot.bottom()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A white halo under a dark ring, so it shows on the red line and on the grid alike.
    painter.setPen(QPen(Qt::white, 3.5));
    painter.drawEllipse(marks.ring, ReadoutRingRadiusPx, ReadoutRingRadiusPx);
    painter.setPen(QPen(QColor(0, 0, 160), 1.5));
    painter.drawEllipse(marks.ring, ReadoutRingRadiusPx, ReadoutRingRadiusPx);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The text in the colours of a tooltip, on one line, inside the plot.
    painter.setClipRect(plot.adjusted(0, 0, 1, 1));
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawRect(marks.textBox.adjusted(0, 0, -1, -1));
    painter.setFont(font());
    painter.drawText(marks.textBox.adjusted(ReadoutPaddingPx, ReadoutPaddingPx, -ReadoutPaddingPx, -ReadoutPaddingPx),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

void LineChartWidget::drawSelection(QPainter& painter, const ChartLayout& layout) const
{
    if (!m_selection)
        return;
    const QRect& plot = layout.plot;
    const double from = PixelWithin(layout.bottomMap.toPixel(m_selection->first), plot.left(), plot.right() + 1);
    const double to = PixelWithin(layout.bottomMap.toPixel(m_selection->second), plot.left(), plot.right() + 1);
    painter.save();
    painter.setClipRect(plot);
    painter.setPen(Qt::NoPen);
    QColor shade = palette().color(QPalette::Highlight);
    shade.setAlpha(50);
    painter.setBrush(shade);
    painter.drawRect(QRectF(QPointF(std::min(from, to), plot.top()), QPointF(std::max(from, to) + 1, plot.bottom() + 1)));
    painter.restore();
}

void LineChartWidget::drawStatisticsBox(QPainter& painter, const ChartLayout& layout) const
{
    const QStringList lines = statisticsText();
    if (lines.isEmpty())
        return;
    const QFontMetricsF metrics(font());
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const double lineHeight = metrics.lineSpacing();
    const QSizeF size(width + 2 * ReadoutPaddingPx + 1, lines.size() * lineHeight + 2 * ReadoutPaddingPx);
    const QRectF box = placeStatisticsBox(size, layout.plot, m_pointer);
    painter.save();
    painter.setClipRect(layout.plot);
    QColor base = palette().color(QPalette::Base);
    base.setAlpha(235);
    painter.setBrush(base);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(font());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF row(box.left() + ReadoutPaddingPx, box.top() + ReadoutPaddingPx + double(i) * lineHeight,
                         box.width() - 2 * ReadoutPaddingPx, lineHeight);
        painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lines[i]);
    }
    painter.restore();
}

void LineChartWidget::drawFocusFrame(QPainter& painter, const ChartLayout& layout)
{
    // A thin frame in the highlight colour around the plot, the same after Tab and after a click;
    // the chart's own colours stay as they are.
    painter.save();
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(layout.plot).adjusted(-1.5, -1.5, 1.5, 1.5));
    painter.restore();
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
    m_pointer = pointer;
    const ChartLayout& layout = currentLayout();
    const std::optional<std::size_t> found = ::readoutPoint(m_series, layout.bottomMap, layout.plot, pointer);
    if (!found) {
        hideReadout();
        return;
    }
    if (found != m_readout) {
        m_readout = found;
        update();
    }
}

void LineChartWidget::hideReadout()
{
    if (!m_readout)
        return;
    m_readout.reset();
    update();
}

void LineChartWidget::refreshReadout()
{
    if (m_pointer && m_dragButton == Qt::NoButton)
        showReadout(*m_pointer);
    else
        hideReadout();
}

bool LineChartWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::ScreenChangeInternal:
        // What the kept picture and layout were drawn with may have changed: both are made afresh.
        m_pictureKey.reset();
        m_layoutKey.reset();
        return QWidget::event(event);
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
    const ChartLayout& layout = currentLayout();
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier) && layout.plot.contains(point)) {
        // Shift and a left drag select the points between the press and the release.
        m_dragButton = Qt::LeftButton;
        m_selecting = true;
        m_selectionStartX = double(layout.bottomMap.toValue(point.x()));
    } else if (event->button() == Qt::LeftButton && canStartDrag(layout, point)) {
        m_dragButton = Qt::LeftButton;
        m_selecting = false;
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
    m_pointer = event->position();
    const QPoint point = event->position().toPoint();
    if (m_dragButton == Qt::LeftButton && m_selecting) {
        const ChartLayout& layout = currentLayout();
        const int x = std::clamp(point.x(), layout.plot.left(), layout.plot.right());
        if (x != m_pressPoint.x())
            selectRange(m_selectionStartX, double(layout.bottomMap.toValue(x)));
    } else if (m_dragButton == Qt::LeftButton) {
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
        // The readout follows every move over the plot, without waiting for the pointer to rest.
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
    if (event->button() == Qt::LeftButton && m_selecting) {
        m_selecting = false;
        // A Shift click without a drag selects nothing, and like any click ends the selection.
        if (point.x() == m_pressPoint.x())
            clearSelection();
    } else if (event->button() == Qt::LeftButton) {
        m_rubberBand.reset();
        const DragAction action = classifyDrag(m_pressPoint.x(), m_pressPoint.y(), point.x(), point.y());
        // A click, a press and release that neither zooms nor restores, ends the selection.
        if (action == DragAction::None && point == m_pressPoint)
            clearSelection();
        switch (action) {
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
    const ChartLayout layout = currentLayout();
    const QRect& plot = layout.plot;
    // The strips of the axes beside the plot: the wheel there zooms that axis alone.
    const QRect leftAxis(QPoint(0, plot.top()), QPoint(plot.left() - 1, plot.bottom()));
    const QRect bottomAxis(QPoint(plot.left(), plot.bottom() + 1), QPoint(plot.right(), height() - 1));
    const QPoint at = pointer.toPoint();
    const bool onPlot = plot.contains(at);
    if ((!onPlot && !leftAxis.contains(at) && !bottomAxis.contains(at)) || m_dragButton != Qt::NoButton) {
        event->ignore();
        return;
    }
    const bool scrolls = !event->pixelDelta().isNull();
    beginStepInput(scrolls ? StepInput::TouchpadScroll : StepInput::Wheel, std::int64_t(event->timestamp()));
    const QPoint angle = event->angleDelta();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    try {
        if (scrolls) {
            // A touchpad's two-finger scroll carries pixels and pans like a right drag.
            scrollByPixels(event->pixelDelta().x(), event->pixelDelta().y());
        } else if (angle.x() != 0 || (modifiers & Qt::ShiftModifier)) {
            // The horizontal wheel, and Shift with the wheel, move the view sideways by a tenth of
            // the plot a notch: towards the earlier points for a turn to the left or away.
            const int notches = angle.x() != 0 ? angle.x() : angle.y();
            scrollByPixels(int(std::lround(notches / 120.0 * (plot.right() - plot.left()) / 10.0)), 0);
        } else if (angle.y() != 0) {
            // The plain wheel zooms about the pointer; with Ctrl, or over the bottom axis, X alone;
            // over the left axis, Y alone.
            const Viewport::ZoomAxes axes = leftAxis.contains(at)                                   ? Viewport::ZoomAxes::LeftOnly
                                            : bottomAxis.contains(at) || (modifiers & Qt::ControlModifier) ? Viewport::ZoomAxes::BottomOnly
                                                                                                    : Viewport::ZoomAxes::Both;
            // Over an axis strip the zoom is about the pointer's value on that axis.
            const QPointF about(std::clamp<double>(pointer.x(), plot.left(), plot.right()),
                                std::clamp<double>(pointer.y(), plot.top(), plot.bottom()));
            zoomAtPixel(about, wheelZoomFactor(angle.y()), axes);
        }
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
        case Qt::Key_Y:
            fitHeightToView();
            break;
        case Qt::Key_Escape:
            if (m_dragButton == Qt::LeftButton) {
                // The rubber band or the selection being drawn goes; the release that follows does
                // nothing.
                m_dragButton = Qt::NoButton;
                m_rubberBand.reset();
                if (m_selecting)
                    m_selection.reset();
                m_selecting = false;
                update();
            } else if (m_selection) {
                clearSelection();
            } else {
                QWidget::keyPressEvent(event);
                return;
            }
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
    m_copyStatisticsAction->setEnabled(!statisticsText().isEmpty());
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
    m_pointer.reset();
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
