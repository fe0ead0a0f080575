#include "chart/ChartPicture.h"

#include "chart/LinePath.h"
#include "chart/LineSeries.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>

namespace {

// Kept small: a few hundred texts for each view.
constexpr qsizetype MeasuredTextsLimit = 4096;

TextMetrics metricsFor(const QFont& font, const QPaintDevice* device, MeasuredTexts* measured)
{
    if (device == nullptr) {
        const QFontMetricsF metrics(font);
        return {[metrics](QStringView text) { return metrics.horizontalAdvance(text.toString()); }, metrics.height()};
    }
    // The metrics depend on the font and the device's vertical resolution, nothing else of it.
    const int dpi = device->logicalDpiY();
    QHash<QString, qreal>* widths = nullptr;
    if (measured != nullptr) {
        if (measured->font != font || measured->dpi != dpi || measured->widths.size() > MeasuredTextsLimit)
            *measured = MeasuredTexts{font, dpi, {}};
        widths = &measured->widths;
    } else {
        // Per thread where the caller keeps none, for each font at each resolution: pictures may
        // be laid out on several threads at once.
        thread_local std::unordered_map<std::string, QHash<QString, qreal>> threadsOwn;
        if (threadsOwn.size() > 16)
            threadsOwn.clear();
        widths = &threadsOwn[font.key().toStdString() + ' ' + std::to_string(dpi)];
        if (widths->size() > MeasuredTextsLimit)
            widths->clear();
    }
    const QFontMetricsF metrics(font, device);
    return {[metrics, widths](QStringView text) {
                const QString key = text.toString();
                if (const auto found = widths->constFind(key); found != widths->cend())
                    return *found;
                const qreal width = metrics.horizontalAdvance(key);
                widths->insert(key, width);
                return width;
            },
            metrics.height()};
}

// The drawing steps, in the order they paint; each reads the layout and computes nothing.

void drawGrid(QPainter& painter, const ChartLayout& layout)
{
    const QRect& plot = layout.plot;
    // One device pixel drawn, one left out, at any device pixel ratio: a cosmetic pen's width and
    // dashes are device pixels, where a plain pen's would grow with the ratio until the dots merge.
    QPen gridPen(QColor(128, 128, 128), 1);
    gridPen.setCosmetic(true);
    gridPen.setDashPattern({1, 1});
    // Flat ends: a square cap lengthens every dot by half a unit at each end, which in SVG and PDF
    // closes the gaps and draws the dotted grid as a solid line.
    gridPen.setCapStyle(Qt::FlatCap);
    painter.setPen(gridPen);
    for (const AxisLabel& label : layout.leftLabels)
        painter.drawLine(QPointF(plot.left(), label.positionPx), QPointF(plot.right(), label.positionPx));
    for (const AxisLabel& label : layout.bottomLabels)
        painter.drawLine(QPointF(label.positionPx, plot.top()), QPointF(label.positionPx, plot.bottom()));
}

// The goal's pen: dashed, two pixels, with flat ends so that SVG and PDF keep the gaps.
QPen goalPen()
{
    QPen pen(goalLineColor(), 2);
    pen.setDashPattern({4, 2});
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void drawAxes(QPainter& painter, const ChartLayout& layout, double textHeight)
{
    // The outline, the ticks and the labels. drawText writes plain text, whatever a label holds.
    const QRect& plot = layout.plot;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    for (const AxisLabel& label : layout.leftLabels) {
        painter.drawLine(QPointF(plot.left() - TickLengthPx, label.positionPx), QPointF(plot.left() - 1, label.positionPx));
        const QRectF box(0, label.positionPx - textHeight / 2, layout.leftLabelRightPx, textHeight);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine, label.text);
    }
    for (const AxisLabel& label : layout.bottomLabels) {
        painter.drawLine(QPointF(label.positionPx, plot.bottom() + 1), QPointF(label.positionPx, plot.bottom() + TickLengthPx));
        const QRectF box(label.textLeftPx, layout.bottomLabelTopPx, 1, textHeight);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, label.text);
    }
    if (const std::optional<AxisLabel>& goal = layout.goalLabel) {
        painter.setPen(QPen(goalLineColor(), 2));
        painter.drawLine(QPointF(plot.left() - TickLengthPx, goal->positionPx), QPointF(plot.left() - 1, goal->positionPx));
        const QRectF box(0, goal->positionPx - textHeight / 2, layout.leftLabelRightPx, textHeight);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine, goal->text);
    }
}

// The goal: beside the running totals their goal line, in a period view a mark over each bar in
// view, else a line at the goal across the plot.
void drawGoal(QPainter& painter, const ChartPicture& picture, const ChartLayout& layout)
{
    if (!picture.goal)
        return;
    const QRect& plot = layout.plot;
    painter.save();
    painter.setClipRect(plot);
    painter.setPen(goalPen());
    painter.setBrush(Qt::NoBrush);
    if (picture.bars) {
        const PeriodBars& bars = *picture.bars;
        const LineSeries& series = bars.series;
        const std::size_t n = series.count();
        const std::size_t first = series.firstPointAtOrBeyond(layout.bottomMap, 0, n, plot.left() - 1);
        const std::size_t end = series.firstPointAtOrBeyond(layout.bottomMap, first, n, plot.right() + 2);
        // Across the bar, as wide as it stands: a step less the gap between neighbours.
        const double halfPx = 0.4 * std::abs(static_cast<double>(layout.bottomMap.toPixel(1) - layout.bottomMap.toPixel(0)));
        for (std::size_t i = first > 0 ? first - 1 : 0; i < std::min(n, end + 1); ++i) {
            const std::optional<double> mark = bars.goalMarkOf(i, *picture.goal);
            if (!mark)
                continue;
            const double centre = static_cast<double>(layout.bottomMap.toPixel(series.x(i)));
            const double y = std::round(static_cast<double>(layout.leftMap.toPixel(*mark)));
            painter.drawLine(QPointF(centre - halfPx, y), QPointF(centre + halfPx, y));
        }
    } else if (picture.trends && picture.trends->goalLine) {
        for (const QPolygonF& run :
             buildThinnedLine(*picture.trends->goalLine, layout.bottomMap, layout.leftMap, QRectF(layout.plot)))
            painter.drawPolyline(run);
    } else if (layout.goalLabel) {
        const double y = layout.goalLabel->positionPx;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right() + 1, y));
    }
    painter.restore();
}

// Whether the goal is drawn as a line at its value across the plot, labelled on the left axis.
bool drawsFlatGoal(const ChartPicture& picture)
{
    return picture.goal && !picture.bars && !(picture.trends && picture.trends->goalLine);
}

// SVG and PDF keep what is drawn as shapes; every other device here is an image of pixels.
bool isVectorDevice(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    return engine != nullptr && (engine->type() == QPaintEngine::SVG || engine->type() == QPaintEngine::Pdf);
}

void drawVectorLine(QPainter& painter, const std::vector<QPolygonF>& runs, const ChartLayout& layout)
{
    painter.save();
    painter.setClipRect(layout.plot);
    painter.setPen(QPen(Qt::red, 1));
    painter.setBrush(Qt::NoBrush);
    for (const QPolygonF& run : runs) {
        // An empty run parts the red line's runs from the moving average's.
        if (run.isEmpty())
            painter.setPen(QPen(averageLineColor(), 1));
        else
            painter.drawPolyline(run);
    }
    painter.restore();
}

// The image the painter draws on, where filling rectangles straight into its pixels gives exactly
// the pixels the painter's own fills would: an image of 32-bit pixels not shared with a copy, no
// clip, plain drawing at full opacity, and a transform that only scales and moves. Null elsewhere.
QImage* imageToFillStraight(QPainter& painter)
{
    QPaintDevice* device = painter.device();
    if (device == nullptr || device->devType() != QInternal::Image || painter.hasClipping() ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) ||
        !image->isDetached())
        return nullptr;
    const QTransform& toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0)
        return nullptr;
    return image;
}

// `rect` in the image's pixels, clipped to the image as the device clips, where its edges fall on
// whole pixels.
std::optional<QRect> onWholePixels(const QRectF& rect, const QTransform& toDevice, const QImage& image)
{
    const QRectF pixels = toDevice.mapRect(rect);
    const auto whole = [](double edge, long long& out) {
        const double rounded = std::round(edge);
        if (!(std::abs(edge - rounded) < 1e-6) || std::abs(rounded) > 1e9)
            return false;
        out = static_cast<long long>(rounded);
        return true;
    };
    long long left = 0;
    long long top = 0;
    long long right = 0;
    long long bottom = 0;
    if (!whole(pixels.left(), left) || !whole(pixels.top(), top) || !whole(pixels.right(), right) ||
        !whole(pixels.bottom(), bottom))
        return std::nullopt;
    left = std::max(left, 0LL);
    top = std::max(top, 0LL);
    right = std::min<long long>(right, image.width());
    bottom = std::min<long long>(bottom, image.height());
    return QRect(QPoint(int(left), int(top)), QPoint(int(std::max(left, right)) - 1, int(std::max(top, bottom)) - 1));
}

// Fills `fills` in `color`, straight into the image's pixels where imageToFillStraight() gives one
// and a fill's edges fall on whole pixels, through the painter elsewhere. A painter's fill costs
// about what 64 pixels of a column do, so a thousand one-pixel-wide columns cost more there than
// their pixels; and a column written pixel by pixel down the image touches a fresh cache line with
// each, so runs of neighbouring one-pixel columns are written a row at a time, each row's few
// pixels side by side.
void fillAll(QPainter& painter, const std::vector<QRectF>& fills, QColor color)
{
    // One brush for all that the painter fills: a colour given to each fill would make a brush each time.
    const QBrush brush(color);
    QImage* image = imageToFillStraight(painter);
    if (image == nullptr) {
        for (const QRectF& fill : fills)
            painter.fillRect(fill, brush);
        return;
    }
    const QTransform& toDevice = painter.deviceTransform();
    const QRgb pixel = color.rgba();
    const qsizetype stride = image->bytesPerLine();
    uchar* bits = image->bits();
    const auto row = [&](int y) { return reinterpret_cast<QRgb*>(bits + stride * y); };
    constexpr std::size_t ColumnsAtOnce = 16;
    QRect columns[ColumnsAtOnce];
    std::size_t held = 0;
    const auto writeColumns = [&] {
        int top = columns[0].top();
        int bottom = columns[0].bottom();
        for (std::size_t k = 1; k < held; ++k) {
            top = std::min(top, columns[k].top());
            bottom = std::max(bottom, columns[k].bottom());
        }
        for (int y = top; y <= bottom; ++y) {
            QRgb* line = row(y);
            for (std::size_t k = 0; k < held; ++k) {
                if (columns[k].top() <= y && y <= columns[k].bottom())
                    line[columns[k].left()] = pixel;
            }
        }
        held = 0;
    };
    for (const QRectF& fill : fills) {
        const std::optional<QRect> pixels = onWholePixels(fill, toDevice, *image);
        if (!pixels) {
            painter.fillRect(fill, brush);
            continue;
        }
        if (pixels->isEmpty())
            continue;
        if (pixels->width() == 1) {
            // Held with its neighbours: a column next to the last one held, until there are enough.
            if (held > 0 && pixels->left() != columns[held - 1].left() + 1)
                writeColumns();
            columns[held++] = *pixels;
            if (held == ColumnsAtOnce)
                writeColumns();
            continue;
        }
        for (int y = pixels->top(); y <= pixels->bottom(); ++y) {
            QRgb* line = row(y);
            std::fill(line + pixels->left(), line + pixels->right() + 1, pixel);
        }
    }
    if (held > 0)
        writeColumns();
}

void drawLine(QPainter& painter, const LineSeries& series, const ChartLayout& layout, double devicePixelRatio,
              QColor color = Qt::red)
{
    // One device pixel per column.
    painter.save();
    painter.setClipRect(layout.plot);
    painter.setPen(QPen(color, 1));
    const LinePath path = buildLinePath(series, layout.bottomMap, layout.leftMap, QRectF(layout.plot),
                                        1.0 / std::max(1.0, devicePixelRatio));
    if (!path.segments.empty())
        painter.drawLines(path.segments.data(), static_cast<int>(path.segments.size()));
    painter.restore();
    // Without a clip, so that they can go straight into an image: a million points stay fast.
    fillAll(painter, path.fills, color);
}

// A period view's bars, each from zero to its height, a little narrower than the step between them
// so that neighbours stand apart; the first and last period, where the points cover them only in
// part, lighter. Where bars are narrower than a device pixel, each pixel column draws the span of
// the bars in it, as the line's columns do, so that a view of a hundred thousand months costs what
// the plot's width does.
void drawBars(QPainter& painter, const PeriodBars& bars, const ChartLayout& layout, double devicePixelRatio)
{
    const LineSeries& series = bars.series;
    if (series.empty())
        return;
    painter.save();
    painter.setClipRect(layout.plot);
    const QColor whole(Qt::red);
    const QColor partial(255, 160, 160);
    const ScaleMap& bottom = layout.bottomMap;
    const ScaleMap& left = layout.leftMap;
    const QRectF plot(layout.plot);
    // Pixels beyond the plot are clipped: the ends are kept a little outside it, where a painter
    // still takes them.
    const auto within = [&](long double pixel, double low, double high) {
        return static_cast<double>(std::clamp<long double>(pixel, low - 2, high + 2));
    };
    const double zero = within(left.toPixel(0), plot.top(), plot.bottom() + 1);
    const std::size_t n = series.count();
    const std::size_t first = series.firstPointAtOrBeyond(bottom, 0, n, plot.left() - 1);
    const std::size_t end = series.firstPointAtOrBeyond(bottom, first, n, plot.right() + 2);
    const double stepPx = std::abs(static_cast<double>(bottom.toPixel(1) - bottom.toPixel(0)));
    const double pixelPx = 1.0 / std::max(1.0, devicePixelRatio);
    const auto colourOf = [&](std::size_t i) {
        return bars.totals.isPartial(bars.totals.periods[i]) ? partial : whole;
    };
    if (stepPx >= 2 * pixelPx) {
        // A bar is at least a device pixel wide, with a gap of a fifth of the step, or of a device
        // pixel at the least, beside it.
        const double gapPx = std::max(pixelPx, std::min(stepPx * 0.2, stepPx - pixelPx));
        for (std::size_t i = first > 0 ? first - 1 : 0; i < std::min(n, end + 1); ++i) {
            const double centre = static_cast<double>(bottom.toPixel(series.x(i)));
            const double top = within(left.toPixel(series.y(i)), plot.top(), plot.bottom() + 1);
            const QRectF bar(QPointF(centre - (stepPx - gapPx) / 2, std::min(top, zero)),
                             QPointF(centre + (stepPx - gapPx) / 2, std::max(top, zero)));
            painter.fillRect(bar, colourOf(i));
        }
    } else {
        // Many bars a column: each device pixel column spans the lowest and highest bar in it.
        const QBrush brush(whole);
        for (double x = plot.left(); x <= plot.right() + 1; x += pixelPx) {
            const std::size_t from = series.firstPointAtOrBeyond(bottom, first, end, x);
            const std::size_t to = series.firstPointAtOrBeyond(bottom, from, end, x + pixelPx);
            if (from >= to)
                continue;
            const auto [lowest, highest] = series.yMinMax(from, to);
            const double top = within(left.toPixel(std::max(0.0, highest)), plot.top(), plot.bottom() + 1);
            const double foot = within(left.toPixel(std::min(0.0, lowest)), plot.top(), plot.bottom() + 1);
            const bool lighter = to - from == 1 && colourOf(from) == partial;
            painter.fillRect(QRectF(QPointF(x, std::min(top, foot)), QPointF(x + pixelPx, std::max(top, foot))),
                             lighter ? QBrush(partial) : brush);
        }
    }
    painter.restore();
}

void drawLegend(QPainter& painter, const ChartLayout& layout)
{
    if (layout.legend.isNull())
        return;
    const QRect& box = layout.legend;
    painter.fillRect(box.translated(LegendShadowPx, LegendShadowPx), Qt::black);
    painter.fillRect(box, Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.save();
    painter.setClipRect(box.adjusted(1, 1, -1, -1));
    const QPen symbolPen(Qt::red, 1);
    const QPen averagePen(averageLineColor(), 1);
    const QPen textPen(Qt::black);
    for (const LegendRow& row : layout.legendRows) {
        if (row.symbol) {
            painter.setPen(row.average ? averagePen : symbolPen);
            const int symbolLeft = box.left() + LegendPaddingPx;
            painter.drawLine(symbolLeft, row.symbolY, symbolLeft + LegendSymbolPx - 1, row.symbolY);
        }
        painter.setPen(textPen);
        painter.drawText(row.textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row.text);
    }
    painter.restore();
}

void drawTitle(QPainter& painter, const ChartLayout& layout, const QFont& titleFont)
{
    painter.setFont(titleFont);
    painter.setPen(Qt::blue);
    painter.drawText(layout.titleRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine,
                     layout.title);
}

}

QFont defaultChartFont()
{
    // Made once and copied, as QFont() copies the application's font: a font made from its family
    // name is parsed and looked up in the font database again each time. Never destroyed: at exit,
    // after the application, it would release font engines whose library is gone.
    static const QFont* const chartFont = [] {
        // Arial at 8 points; on Linux the metric-compatible Liberation Sans answers to that name.
        auto* font = new QFont(QStringLiteral("Arial"));
        font->setPointSize(8);
        font->setStyleHint(QFont::SansSerif);
        return font;
    }();
    return *chartFont;
}

ChartLayout layoutPicture(const ChartPicture& picture, QSize size, const QPaintDevice* device, MeasuredTexts* measured)
{
    static const LineSeries noPoints;
    if (picture.bars)
        return layoutChart(picture.bars->series, picture.bottomRange, picture.leftRange, size,
                           metricsFor(picture.font, device, measured), picture.separators, picture.title, nullptr,
                           picture.legend, &picture.bars->legend);
    return layoutChart(picture.series != nullptr ? *picture.series : noPoints, picture.bottomRange,
                       picture.leftRange, size, metricsFor(picture.font, device, measured), picture.separators, picture.title,
                       picture.dateLabels ? &*picture.dateLabels : nullptr, picture.legend, nullptr,
                       picture.trends ? picture.trends->legendText() : QString(),
                       drawsFlatGoal(picture) ? picture.goal : std::nullopt);
}

std::vector<QPolygonF> vectorLine(const ChartPicture& picture, const ChartLayout& layout)
{
    // A polyline per run of at most four points a page pixel: filled pixel columns would each be an
    // element of their own, and a picture of a million points would take a gigabyte.
    if (picture.series == nullptr || picture.bars)
        return {};
    if (!picture.trends)
        return buildThinnedLine(*picture.series, layout.bottomMap, layout.leftMap, QRectF(layout.plot));
    std::vector<QPolygonF> runs =
        buildThinnedLine(picture.trends->line(*picture.series), layout.bottomMap, layout.leftMap, QRectF(layout.plot));
    if (picture.trends->averageLine) {
        std::vector<QPolygonF> average =
            buildThinnedLine(*picture.trends->averageLine, layout.bottomMap, layout.leftMap, QRectF(layout.plot));
        runs.emplace_back();
        runs.insert(runs.end(), std::make_move_iterator(average.begin()), std::make_move_iterator(average.end()));
    }
    return runs;
}

void drawChart(QPainter& painter, const ChartPicture& picture, const ChartLayout& layout, double devicePixelRatio,
               const std::vector<QPolygonF>* line)
{
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), layout.size), picture.background);
    painter.setFont(picture.font);
    // Grid first, so the line lies over it.
    drawGrid(painter, layout);
    drawAxes(painter, layout, QFontMetricsF(picture.font, painter.device()).height());
    if (picture.bars)
        drawBars(painter, *picture.bars, layout, isVectorDevice(painter) ? 1 : devicePixelRatio);
    else if (isVectorDevice(painter))
        drawVectorLine(painter, line != nullptr ? *line : vectorLine(picture, layout), layout);
    else if (picture.series != nullptr && picture.trends) {
        drawLine(painter, picture.trends->line(*picture.series), layout, devicePixelRatio);
        if (picture.trends->averageLine)
            drawLine(painter, *picture.trends->averageLine, layout, devicePixelRatio, averageLineColor());
    } else if (picture.series != nullptr)
        drawLine(painter, *picture.series, layout, devicePixelRatio);
    // Over the line and the bars, so that it shows where they cross it.
    drawGoal(painter, picture, layout);
    drawLegend(painter, layout);
    drawTitle(painter, layout, picture.titleFont);
    painter.restore();
}

AxisRange withGoalInView(AxisRange range, std::optional<double> goal, const PeriodBars* bars, const TrendLines* trends)
{
    if (!goal)
        return range;
    // The running totals' goal line is among the trend lines' own range.
    if (trends != nullptr && trends->goalLine)
        return range;
    if (bars == nullptr) {
        range.min = std::min(range.min, *goal);
        range.max = std::max(range.max, *goal);
        return range;
    }
    std::optional<double> lowest;
    std::optional<double> highest;
    for (std::size_t i = 0; i < bars->totals.periods.size(); ++i) {
        if (const std::optional<double> mark = bars->goalMarkOf(i, *goal)) {
            lowest = std::min(lowest.value_or(*mark), *mark);
            highest = std::max(highest.value_or(*mark), *mark);
        }
    }
    if (!lowest)
        return range;
    // As the bars' own range keeps a twentieth of the span beyond the tallest bar, so beyond the
    // highest mark.
    const double room = (std::max(range.max, *highest) - std::min(range.min, *lowest)) / 20;
    if (*highest > range.max)
        range.max = *highest + room;
    if (*lowest < range.min)
        range.min = *lowest - room;
    return range;
}

QImage renderChart(const ChartPicture& picture, QSize size, double devicePixelRatio, QImage::Format format, QPoint dotsPerInch)
{
    QImage image(size * devicePixelRatio, format);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(devicePixelRatio);
    if (dotsPerInch.x() > 0 && dotsPerInch.y() > 0) {
        image.setDotsPerMeterX(qRound(dotsPerInch.x() / 0.0254));
        image.setDotsPerMeterY(qRound(dotsPerInch.y() / 0.0254));
    }
    const ChartLayout layout = layoutPicture(picture, size, &image);
    QPainter painter(&image);
    drawChart(painter, picture, layout, devicePixelRatio);
    return image;
}
