// The chart's drawing without a widget: under a plain QGuiApplication, into an image, an SVG and a PDF.
#include "chart/ChartPicture.h"
#include "chart/LinePath.h"
#include "chart/LineSeries.h"
#include "chart/PeriodBars.h"
#include "logic/DayOfLine.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace {

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// A series of `count` points, X the index and Y zig-zagging over 0 to 400.
struct Picture {
    explicit Picture(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            series.append(double(i), double(i % 2 == 0 ? 0 : 400), QString::number(i));
        picture.series = &series;
        picture.bottomRange = series.xRange();
        picture.leftRange = series.yRange();
        picture.title = QStringLiteral("Заголовок графика");
        picture.background = QColor(239, 239, 239);
    }
    LineSeries series;
    ChartPicture picture;
};

// What an SVG holds, element by element.
struct SvgContent {
    QStringList texts;
    int redStrokes = 0;  // Elements drawn with a red pen: the line's runs and the legend's symbols.
    QList<int> redPolylinePoints;  // The points of each of those that is a polyline, in order.
    int redFills = 0;    // Elements filled red.
    int images = 0;
};

SvgContent readSvg(const QByteArray& svg)
{
    SvgContent content;
    QXmlStreamReader xml(svg);
    QString stroke;
    QString fill;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // QSvgGenerator puts the pen and brush on enclosing groups.
        if (xml.attributes().hasAttribute(QStringLiteral("stroke")))
            stroke = xml.attributes().value(QStringLiteral("stroke")).toString();
        if (xml.attributes().hasAttribute(QStringLiteral("fill")))
            fill = xml.attributes().value(QStringLiteral("fill")).toString();
        if (xml.name() == u"text")
            content.texts.push_back(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        else if (xml.name() == u"image")
            ++content.images;
        else if ((xml.name() == u"polyline" || xml.name() == u"path") && stroke == u"#ff0000") {
            ++content.redStrokes;
            const QString points = xml.attributes().value(QStringLiteral("points")).toString();
            content.redPolylinePoints.push_back(int(points.split(u' ', Qt::SkipEmptyParts).size()));
        }
        else if ((xml.name() == u"rect" || xml.name() == u"path") && fill == u"#ff0000")
            ++content.redFills;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return content;
}

QByteArray drawSvg(const ChartPicture& picture, QSize size)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(96);
    QPainter painter(&svg);
    drawChart(painter, picture, layoutPicture(picture, size, &svg), 1);
    painter.end();
    return buffer.data();
}

TEST(ChartPicture, DrawsIntoAnImageWithoutAnyWidget)
{
    // A plain QGuiApplication: this program links no widgets, as the chart's drawing needs none.
    ASSERT_STREQ(QCoreApplication::instance()->metaObject()->className(), "QGuiApplication");
    Picture few(4);
    const QImage image = renderChart(few.picture, QSize(400, 300), 2);
    ASSERT_EQ(image.size(), QSize(800, 600));
    const QRect plot = layoutPicture(few.picture, QSize(400, 300), &image).plot;
    // The zig-zag crosses the middle of the plot three times; red stands on that row near each crossing.
    int red = 0;
    const int middleRow = 2 * plot.center().y();
    for (int x = 2 * plot.left(); x < 2 * plot.right(); ++x)
        red += isRed(image.pixel(x, middleRow));
    EXPECT_GE(red, 3);
    EXPECT_LE(red, 12);
    EXPECT_EQ(image.pixel(1, 1), qRgb(239, 239, 239));
}

TEST(ChartPicture, TheDrawnTitleStaysWithinTheSmallestPictures)
{
    // The title is the only blue there is: at each size its pixels lie between the chart's margins,
    // and it is drawn at all.
    Picture few(4);
    few.picture.title = QStringLiteral("Quellbrook Global Statistics \u2014 \u00a9 the Quellbrook team");
    for (const QSize size : {QSize(300, 200), QSize(200, 150), QSize(80, 100), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        const QImage image = renderChart(few.picture, size);
        const int titleBottom = layoutPicture(few.picture, size, &image).titleRect.bottom();
        int left = size.width();
        int right = -1;
        for (int y = 0; y <= titleBottom + 2; ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qBlue(pixel) > qRed(pixel) + 60 && qBlue(pixel) > qGreen(pixel) + 60) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        ASSERT_GE(right, 0) << "no title drawn";
        EXPECT_GE(left, ChartMarginPx - 1);
        EXPECT_LE(right, size.width() - ChartMarginPx);
    }
}

// Dense lines of several shapes, far more points than pixel columns: noise over the whole range,
// a low band with rare spikes (as daily earnings), a slow wave, steps.
struct DenseLine {
    const char* name;
    double (*y)(std::size_t i, std::mt19937& random);
};
const DenseLine DenseLines[] = {
    {"noise", [](std::size_t, std::mt19937& r) { return std::uniform_real_distribution<double>(0, 500)(r); }},
    {"band_with_spikes",
     [](std::size_t, std::mt19937& r) {
         return r() % 50 == 0 ? std::uniform_real_distribution<double>(10, 5000)(r)
                              : std::uniform_real_distribution<double>(10, 410)(r);
     }},
    {"wave", [](std::size_t i, std::mt19937& r) { return std::sin(double(i) / 900) * 100 + double(r() % 7); }},
    {"steps", [](std::size_t i, std::mt19937&) { return double(i / 3000 % 5) * 40; }},
};

// `count` points of `shape`, X the index, and the picture of all of them.
struct DensePicture {
    DensePicture(const DenseLine& shape, std::size_t count, unsigned seed)
    {
        std::mt19937 random(seed);
        for (std::size_t i = 0; i < count; ++i)
            series.append(double(i), shape.y(i, random), u"");
        picture.series = &series;
        picture.bottomRange = series.xRange();
        picture.leftRange = series.yRange();
        picture.background = QColor(239, 239, 239);
    }
    LineSeries series;
    ChartPicture picture;
};

TEST(ChartPicture, ALineWrittenStraightIntoAnImageIsThePaintersOwn)
{
    // The line's filled columns go straight into an image of 32-bit pixels; a painter with a clip
    // takes its own fills. The same pixels either way, at every device pixel ratio.
    for (const DenseLine& shape : DenseLines) {
        const DensePicture dense(shape, 20'000, 5);
        const ChartPicture& picture = dense.picture;
        const QSize size(400, 250);
        for (const double ratio : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(std::string(shape.name) + " at " + std::to_string(ratio));
            QImage painters(size * ratio, QImage::Format_RGB32);
            painters.setDevicePixelRatio(ratio);
            {
                QPainter painter(&painters);
                painter.setClipRect(QRect(QPoint(0, 0), size));
                drawChart(painter, picture, layoutPicture(picture, size, &painters), ratio);
            }
            for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
                const QImage straight = renderChart(picture, size, ratio, format).convertToFormat(QImage::Format_RGB32);
                EXPECT_TRUE(straight == painters) << "format " << format;
            }
        }
    }
}

TEST(ChartPicture, JoinsLeftOutOfADenseLineWouldAddNoPixel)
{
    // Where a column's last point and the next one's first lie within both columns' strokes, the
    // segment between them is left out. Drawn over the picture anyway, each changes nothing.
    for (const DenseLine& shape : DenseLines) {
        const DensePicture dense(shape, 30'000, 9);
        const LineSeries& series = dense.series;
        const ChartPicture& picture = dense.picture;
        for (const double ratio : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(std::string(shape.name) + " at " + std::to_string(ratio));
            const QSize size(400, 250);
            const QImage drawn = renderChart(picture, size, ratio);
            const ChartLayout layout = layoutPicture(picture, size, &drawn);
            const double pixel = 1 / ratio;
            // Every join: between neighbours that fall in different pixel columns of the plot.
            std::vector<QLineF> joins;
            const auto at = [&](std::size_t i) {
                return QPointF(double(layout.bottomMap.toPixel(series.x(i))), double(layout.leftMap.toPixel(series.y(i))));
            };
            const auto column = [&](std::size_t i) { return std::floor((at(i).x() - layout.plot.left()) / pixel); };
            for (std::size_t i = 0; i + 1 < series.count(); ++i)
                if (column(i) != column(i + 1))
                    joins.emplace_back(at(i), at(i + 1));
            const LinePath path = buildLinePath(series, layout.bottomMap, layout.leftMap, QRectF(layout.plot), pixel);
            if (ratio != 1.5 && (std::string(shape.name) == "noise" || std::string(shape.name) == "band_with_spikes")) {
                EXPECT_LT(path.segments.size(), joins.size() / 2) << "most joins are left out";
            }
            QImage withEveryJoin = drawn.copy();
            {
                QPainter painter(&withEveryJoin);
                painter.setClipRect(layout.plot);
                painter.setPen(QPen(Qt::red, 1));
                painter.drawLines(joins.data(), int(joins.size()));
            }
            EXPECT_TRUE(withEveryJoin == drawn) << path.segments.size() << " of " << joins.size() << " joins drawn";
        }
    }
}

TEST(ChartPicture, StaysVectorInAnSvg)
{
    const QSize size(640, 400);
    // Few points or far more points than columns: the line is polylines either way, of at most four
    // points a pixel column, never a rectangle a pixel.
    for (const std::size_t count : {std::size_t(6), std::size_t(20'000)}) {
        SCOPED_TRACE(count);
        Picture picture(count);
        const SvgContent svg = readSvg(drawSvg(picture.picture, size));
        EXPECT_EQ(svg.images, 0) << "nothing is rasterised";
        EXPECT_TRUE(svg.texts.contains(QStringLiteral("Заголовок графика")));
        EXPECT_TRUE(svg.texts.contains(QStringLiteral("0"))) << "the first point's label is text";
        EXPECT_EQ(svg.redFills, 0);
        // The line comes first, as one run: it lies on the plot. The legend's symbols follow.
        const ChartLayout layout = layoutPicture(picture.picture, size);
        ASSERT_EQ(svg.redStrokes, 1 + int(layout.legendRows.size()));
        ASSERT_EQ(svg.redPolylinePoints.size(), svg.redStrokes);
        const int linePoints = svg.redPolylinePoints.front();
        const int plotWidth = layout.plot.width();
        if (count < std::size_t(plotWidth)) {
            EXPECT_EQ(linePoints, int(count));
        } else {
            // The zig-zag's every column has its lowest and highest point, and at most four are kept.
            EXPECT_GE(linePoints, 2 * plotWidth);
            EXPECT_LE(linePoints, 4 * (plotWidth + 2));
        }
    }
}

TEST(ChartPicture, StaysVectorInAPdf)
{
    Picture picture(20'000);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(96);
        pdf.setPageSize(QPageSize(QSizeF(480, 300), QPageSize::Point));
        pdf.setPageMargins({});
        QPainter painter(&pdf);
        const QSize size(pdf.width(), pdf.height());
        drawChart(painter, picture.picture, layoutPicture(picture.picture, size, &pdf), 1);
    }
    const QByteArray bytes = buffer.data();
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_FALSE(bytes.contains("/Subtype /Image")) << "nothing is rasterised";
    EXPECT_TRUE(bytes.contains("/FontFile")) << "the texts are text in an embedded font";
}

}

namespace {

TEST(ChartPicture, APeriodViewDrawsABarAPeriodFromZeroItsPartialEndsLighter)
{
    // March from its 30th (partial), April whole, May to its 2nd (partial), and a line without a day.
    LineSeries series;
    series.append(0, 10, u"10", *ParseDay("2026-03-30"));
    series.append(1, 20, u"20", *ParseDay("2026-03-31"));
    series.append(2, 5, u"5", *ParseDay("2026-04-01"));
    series.append(3, 55, u"55", *ParseDay("2026-04-30"));
    series.append(4, 60, u"60", *ParseDay("2026-05-02"));
    series.append(5, 1000, u"1000");
    ChartPicture picture;
    picture.series = &series;
    picture.bars = makePeriodBars(series, PeriodKind::Month, {}, QLocale(QLocale::Russian, QLocale::Russia));
    picture.bottomRange = picture.bars->bottomRange();
    picture.leftRange = picture.bars->leftRange();
    const QSize size(600, 400);
    const QImage image = renderChart(picture, size);
    const ChartLayout layout = layoutPicture(picture, size, &image);
    const QColor lighter(255, 160, 160);
    const double heights[] = {30, 60, 60};
    for (int i = 0; i < 3; ++i) {
        const int x = int(std::lround(double(layout.bottomMap.toPixel(i))));
        const int top = int(std::lround(double(layout.leftMap.toPixel(heights[i]))));
        const int zero = int(std::lround(double(layout.leftMap.toPixel(0))));
        const QRgb inside = image.pixel(x, (top + zero) / 2);
        if (i == 1) {
            EXPECT_TRUE(isRed(inside)) << i;
        } else {
            EXPECT_EQ(QColor(inside), lighter) << i;
        }
        EXPECT_EQ(image.pixel(x, zero - 2), inside) << "from zero, bar " << i;
        EXPECT_NE(image.pixel(x, top - 3), inside) << "up to its height, bar " << i;
        // Between two bars, the background.
        const int between = int(std::lround(double(layout.bottomMap.toPixel(i + 0.5))));
        if (i < 2) {
            EXPECT_FALSE(isRed(image.pixel(between, zero - 2))) << i;
        }
    }
    // The legend names the view and its number of periods, the axis the periods.
    ASSERT_EQ(layout.legendRows.size(), 2u);
    EXPECT_EQ(layout.legendRows[0].text, "По месяцам: 3");
    EXPECT_EQ(layout.legendRows[1].text, "без даты: 1 строка");
    EXPECT_TRUE(layout.legendRows[0].symbol);
    EXPECT_FALSE(layout.legendRows[1].symbol) << "the lines without a day are no bar";
    QStringList labels;
    for (const AxisLabel& label : layout.bottomLabels)
        labels << label.text;
    EXPECT_EQ(labels, QStringList({"март 2026", "апрель 2026", "май 2026"}));
    // An SVG holds the bars as red fills and the legend as text.
    const SvgContent content = readSvg(drawSvg(picture, size));
    EXPECT_GE(content.redFills, 1);
    EXPECT_EQ(content.redStrokes, 1) << "the legend's one symbol; the bars are fills";
    EXPECT_TRUE(content.texts.contains("По месяцам: 3"));
}

}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A plain QGuiApplication, as the command line's pictures use: the drawing needs no widgets.
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
