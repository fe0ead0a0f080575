// The chart's drawing without a widget: under a plain QGuiApplication, into an image, an SVG and a PDF.
#include "chart/ChartPicture.h"
#include "chart/LineSeries.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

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

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A plain QGuiApplication, as the command line's pictures use: the drawing needs no widgets.
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
