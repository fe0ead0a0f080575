#include "chart/LineChartWidget.h"

#include "chart/ChartAccessible.h"
#include "chart/RangeStatistics.h"

#include <QBackingStore>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <utility>

LineChartWidget::LineChartWidget(QWidget* parent)
    : QWidget(parent)
    , m_series([this] { m_throttle.pointsChanged(m_screen.lastDrawMs()); }, [this] {
        m_screen.waitForDrawing();
        noteContentChange();
    })
    , m_screen(*this)
    , m_throttle(*this)
{
    installChartAccessible();
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicked or reached with Tab, the chart takes the keys; the pointer is followed for the readout.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    connect(&m_screen, &ScreenPicture::drawn, this, &LineChartWidget::pictureDrawn);
    m_contentNotice.setSingleShot(true);
    m_contentNotice.setInterval(0);
    connect(&m_contentNotice, &QTimer::timeout, this, &LineChartWidget::contentChanged);
    m_descriptionNotice.setSingleShot(true);
    m_descriptionNotice.setInterval(500);
    connect(&m_descriptionNotice, &QTimer::timeout, this, [this] { announceChartDescriptionChanged(this); });
    connect(this, &LineChartWidget::contentChanged, this, [this] {
        if (!m_descriptionNotice.isActive())
            m_descriptionNotice.start();
    });
    m_menu = std::make_unique<ChartMenu>(*this);
    m_input = std::make_unique<ChartInputParts>(*this);
    // The picture for the screen is drawn off this thread from the kept trend lines too.
    m_beforeTrendChange = [this] { m_screen.waitForDrawing(); };
    m_trendParts = freshTrendParts();
}

LineChartWidget::~LineChartWidget() = default;

void LineChartWidget::resetToFresh()
{
    m_menu->menu()->hide();
    m_menu->closeGoalDialog();
    // Fresh parts hold no drag, selection or readout.
    m_input = std::make_unique<ChartInputParts>(*this);
    m_dragOwner = nullptr;
    clearFocus();
    m_series.clear();
    m_state = CanvasState();
    m_throttle.reset();
    m_layoutState.reset();
    m_layout = ChartLayout();
    m_trendsSource.reset();
    m_trendParts = freshTrendParts();
    m_trends.reset();
    // The widths of texts measured so far stay: they hold nothing of the chart's state, and a fresh
    // chart measures the same widths.
    m_screen.clear();
    m_menu->showOptions();
    m_menu->showHistory();
    noteContentChange();
    update();
}

std::shared_ptr<const PeriodBars> LineChartWidget::periodBars() const
{
    const std::optional<PeriodKind> kind = view();
    if (!kind)
        return nullptr;
    BarsSource source{*kind, m_series.count(), m_series.daysWithoutFigure().size(), m_series.clearCount(), m_state.dateLocale};
    if (m_barsSource != source) {
        m_bars = makePeriodBars(m_series, *kind, daysWithoutFigureOf(m_series), m_state.dateLocale);
        m_barsSource = std::move(source);
    }
    return m_bars;
}

const LineSeries& LineChartWidget::shownSeries() const
{
    const std::shared_ptr<const PeriodBars> bars = periodBars();
    // The kept bars and trend lines outlive the reference: they are made again only by a change of
    // the points, the view or the choice, after which the caller asks again.
    if (bars)
        return m_bars->series;
    const std::shared_ptr<const TrendLines> trends = trendLines();
    return trends ? m_trends->line(m_series) : m_series;
}

TrendParts LineChartWidget::freshTrendParts() const
{
    TrendParts parts;
    parts.beforeChange = m_beforeTrendChange;
    return parts;
}

std::shared_ptr<const TrendLines> LineChartWidget::trendLines() const
{
    if (view() || !m_state.trends.drawsLines())
        return nullptr;
    const TrendsSource source{m_series.count(), m_series.clearCount(), m_series.daysWithoutFigure().size(),
                              m_series.loadStarts().size()};
    if (m_trendsSource != source) {
        const bool onlyAppended = m_trendsSource && m_trendsSource->clears == source.clears && m_trendsSource->points <= source.points;
        if (onlyAppended && (!m_trendParts.runningTotals || extendRunningTotals(m_series, m_trendParts))) {
            // The running totals and the moving average went on in place, so the lines drawn of
            // them are the same and the picture only gains points; the goal line is made afresh, and
            // an average that cannot go on too.
            if (m_trends && m_trends->goalLine)
                m_trends.reset();
            m_trendParts.goalLine.reset();
            try {
                if (m_trendParts.average && !extendMovingAverage(m_series, m_trendParts) && m_trends && m_trends->averageLine)
                    m_trends.reset();
            } catch (...) {
                // The line drawn may be cut part way: the kept average is gone and is made afresh.
                m_trends.reset();
                throw;
            }
        } else {
            // The old lines go first: at ten million points each holds a few hundred megabytes.
            m_trends.reset();
            m_trendParts = freshTrendParts();
        }
        m_trendsSource = source;
    }
    // The parts made before for these points are taken again: a choice turned off and on is a redraw.
    if (!m_trends || m_trends->choice != m_state.trends)
        m_trends = makeTrendLines(m_series, m_state.trends, &m_trendParts);
    return m_trends;
}

void LineChartWidget::setAverageDays(int days)
{
    if (m_state.trends.averageDays == days)
        return;
    m_state.trends.averageDays = days;
    m_menu->showOptions();
    // The left axis at automatic scaling takes the average in.
    viewChanged();
}

void LineChartWidget::setGoal(std::optional<double> goal)
{
    if (m_state.trends.goal == goal)
        return;
    m_state.trends.goal = goal;
    m_menu->showOptions();
    // The left axis at automatic scaling takes the goal in, and the statistics box counts it.
    viewChanged();
}

void LineChartWidget::setRunningTotalShown(bool shown)
{
    if (m_state.trends.runningTotal == shown)
        return;
    m_state.trends.runningTotal = shown;
    // Totals and figures differ by orders of magnitude: the view scales itself afresh, as a step
    // that «Назад» undoes (though not the choice itself).
    Viewport next;
    next.setPeriods(view());
    m_state.steps.startNew();
    m_menu->showOptions();
    showView(next);
}

void LineChartWidget::setView(std::optional<PeriodKind> view)
{
    if (this->view() == view)
        return;
    Viewport next;
    next.setPeriods(view);
    m_state.steps.startNew();
    // A selection's X is a point's or a bar's, which the other view does not share.
    m_input->selector.clear(false);
    showView(next);
}


void LineChartWidget::setNumberSeparators(QChar decimal, QChar group)
{
    m_state.separators = {decimal, group};
    noteContentChange();
    update();
}

void LineChartWidget::setTitleText(const QString& text)
{
    m_state.title = text;
    update();
}

void LineChartWidget::setWording(ChartWording wording)
{
    m_state.wording = std::move(wording);
    m_input->readout.refresh();
    update();
}

void LineChartWidget::setDateLocale(const QLocale& locale)
{
    m_state.dateLocale = locale;
    m_state.dateTexts = DateTextsOf(locale);
    noteContentChange();
    update();
}

void LineChartWidget::setXLabelsAreDates(bool dates)
{
    setOption(&CanvasState::xLabelsAreDates, dates);
}

void LineChartWidget::setVisibleStatisticsShown(bool shown)
{
    setOption(&CanvasState::visibleStatistics, shown);
}

void LineChartWidget::setLegendShown(bool shown)
{
    setOption(&CanvasState::legend, shown);
}

void LineChartWidget::setOption(bool CanvasState::*option, bool on)
{
    if (m_state.*option == on)
        return;
    m_state.*option = on;
    m_menu->showOptions();
    // The plot may have changed its width under the pointer.
    m_input->readout.refresh();
    update();
}

ChartPicture LineChartWidget::picture() const
{
    ChartPicture picture;
    picture.series = &m_series;
    picture.bottomRange = axisRange(Axis::Bottom);
    picture.leftRange = axisRange(Axis::Left);
    picture.separators = m_state.separators;
    picture.title = m_state.title;
    picture.background = palette().color(QPalette::Button);
    picture.bars = periodBars();
    picture.trends = trendLines();
    picture.goal = goal();
    if (m_state.xLabelsAreDates && !picture.bars)
        picture.dateLabels = m_state.dateTexts;
    picture.legend = m_state.legend;
    return picture;
}

PictureState LineChartWidget::pictureState() const
{
    return {picture(), size(), devicePixelRatioF(), m_series.count(), m_series.clearCount()};
}

QImage LineChartWidget::pictureImage() const
{
    // The screen's resolution, so the texts come out the size they are in the window.
    return renderChart(picture(), size(), devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied, {logicalDpiX(), logicalDpiY()});
}

void LineChartWidget::copyImage()
{
    const QImage image = pictureImage();
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

const ChartLayout& LineChartWidget::currentLayout() const
{
    PictureState state = pictureState();
    if (m_layoutState != state) {
        m_layout = layoutPicture(state.picture, size(), this, &m_measuredTexts);
        m_layoutState = std::move(state);
    }
    return m_layout;
}

void LineChartWidget::copyStatistics()
{
    const QStringList lines = statisticsText();
    if (!lines.isEmpty())
        QGuiApplication::clipboard()->setText(lines.join(u'\n') + u'\n');
}

void LineChartWidget::showContextMenu(QPoint globalPosition)
{
    m_input->readout.hide();
    m_menu->popup(globalPosition);
}

QString LineChartWidget::accessibleSummary() const
{
    return chartSummary(*this);
}

bool LineChartWidget::paintsToScreen() const
{
    // Qt paints a widget for the screen redirected into its window's backing store; render() and
    // grab() redirect it into their own device. Should Qt ever paint otherwise, every picture is
    // drawn at once, as for render().
    QBackingStore* store = window()->backingStore();
    return store != nullptr && redirected(nullptr) == store->paintDevice();
}

bool LineChartWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::ScreenChangeInternal:
        // What the kept picture and layout were drawn with may have changed: both are made afresh.
        m_screen.invalidate();
        m_layoutState.reset();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void LineChartWidget::paintEvent(QPaintEvent*)
{
    m_series.markPainted();
    m_throttle.painted();
    const ChartLayout& layout = currentLayout();
    QPainter painter(this);
    // The device pixels a logical one takes where this paint lands: the screen's, or an image's
    // that render() draws the widget into.
    const QTransform& toDevice = painter.deviceTransform();
    const qreal ratio = toDevice.m11();
    const bool plainScale = toDevice.type() <= QTransform::TxScale && ratio > 0 && toDevice.m22() == ratio;
    // The pointer's marks go at the layout of the picture under them.
    const ChartLayout* marks = &layout;
    if (plainScale) {
        PictureState state = *m_layoutState;
        state.ratio = ratio;
        marks = &m_screen.paint(painter, state, layout, paintsToScreen(), isAutomatic(Axis::Bottom), isAutomatic(Axis::Left));
    } else {
        drawChart(painter, m_layoutState->picture, layout, devicePixelRatioF());
    }
    // The focus frame goes under the pointer's marks, so a ring on the plot's edge stays whole.
    if (hasFocus())
        drawFocusFrame(painter, *marks);
    m_input->selector.drawSelection(painter, *marks);
    m_input->selector.drawStatisticsBox(painter, *marks);
    m_input->readout.draw(painter, *marks);
    m_input->zoomer.drawRubberBand(painter);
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

void LineChartWidget::mousePressEvent(QMouseEvent* event)
{
    // A press of another button while a drag runs is the drag's, and does nothing.
    if (isDragging()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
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
        this, [this] { m_menu->showSaveEntry(isSignalConnected(QMetaMethod::fromSignal(&LineChartWidget::saveImageRequested))); },
        Qt::QueuedConnection);
}
