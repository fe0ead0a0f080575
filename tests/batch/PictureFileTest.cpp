// The chart as a file: the PNG encoder, SVG and PDF as vector drawings, and the writing that never
// leaves a partial file or replaces what it must not.
#include "chart/ChartPicture.h"
#include "chart/LineSeries.h"
#include "tests/support/PictureOfFile.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/TemporaryDirectory.h"
#include "batch/Batch.h"
#include "batch/PictureFile.h"
#include "batch/PngEncoder.h"

#include <QBuffer>
#include <QDomDocument>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

RegionalSeparators DotSeparators()
{
    RegionalSeparators separators;
    separators.decimal = '.';
    separators.chart = {u'.', u','};
    return separators;
}

QByteArray ExampleAs(PictureFormat format, PictureSize size = DefaultPictureSize)
{
    return ExportStatisticsFile(EXAMPLES_DIR "/earnings.txt", format, size, DotSeparators());
}

// The columns of `image` that hold a pure red pixel inside the rows [top, bottom).
std::vector<int> RedColumns(const QImage& image)
{
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > 200 && colour.green() < 80 && colour.blue() < 80) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

TEST(PngEncoder, DecodesToTheSamePixelsAtEverySize)
{
    // Noise compresses worst and leaves no run to hide a wrong byte; one row and one column check
    // the split into halves at its edges.
    const QSize sizes[] = {{1, 1}, {1, 2}, {2, 1}, {3, 7}, {577, 432}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        QImage image(size, QImage::Format_RGB32);
        QRandomGenerator random(42);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, 0xff000000u | random.generate());
        const QByteArray png = EncodeChartPng(image);
        const QImage decoded = QImage::fromData(png, "PNG");
        ASSERT_FALSE(decoded.isNull());
        EXPECT_FALSE(decoded.hasAlphaChannel());
        EXPECT_TRUE(decoded.convertToFormat(QImage::Format_RGB32) == image);
    }
}

TEST(PictureFormats, SvgIsTextAndVectors)
{
    const QByteArray svg = ExampleAs(PictureFormat::Svg);
    QDomDocument document;
    ASSERT_TRUE(document.setContent(svg)) << "the SVG is no well-formed XML";
    EXPECT_TRUE(svg.contains("Quellbrook Global Statistics")) << "the title is text";
    EXPECT_TRUE(svg.contains("125.40")) << "a label is text";
    EXPECT_FALSE(svg.contains("<image")) << "nothing is a picture inside the picture";
    // The line: a path stroked in pure red.
    bool redPath = false;
    const QDomNodeList groups = document.elementsByTagName(QStringLiteral("g"));
    for (int i = 0; i < groups.size() && !redPath; ++i) {
        const QDomElement group = groups.at(i).toElement();
        if (group.attribute(QStringLiteral("stroke")) == QLatin1String("#ff0000"))
            redPath = !group.elementsByTagName(QStringLiteral("path")).isEmpty()
                      || !group.elementsByTagName(QStringLiteral("polyline")).isEmpty();
    }
    EXPECT_TRUE(redPath);
    // The grid stays dotted: with square caps its dots would close up into a line.
    EXPECT_TRUE(svg.contains(R"(stroke-dasharray="1,1" stroke-dashoffset="0" stroke-width="1" stroke-linecap="butt")"));
}

// The page `pdf` renders to at 96 dots an inch, as pdftoppm draws it.
QImage RenderedPdfPage(const QByteArray& pdf)
{
    TemporaryDirectory directory;
    const fs::path file = directory.write("chart.pdf", pdf.toStdString());
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"),
                                                QStringLiteral("-singlefile"), QString::fromStdString(file.string()),
                                                QString::fromStdString((directory.path() / "page").string())});
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm: " << pdftoppm.readAllStandardError().toStdString();
        return {};
    }
    return QImage((directory.path() / "page.png").c_str());
}

TEST(PictureFormats, PdfDrawsTheLineWhereThePngDoes)
{
    const QImage page = RenderedPdfPage(ExampleAs(PictureFormat::Pdf));
    ASSERT_EQ(page.size(), QSize(1280, 800));
    const QImage png = QImage::fromData(ExampleAs(PictureFormat::Png), "PNG");
    const std::vector<int> pageColumns = RedColumns(page);
    const std::vector<int> pngColumns = RedColumns(png);
    ASSERT_FALSE(pngColumns.empty());
    // The line spans the same columns, within 2 pixels at either end.
    ASSERT_FALSE(pageColumns.empty());
    EXPECT_NEAR(pageColumns.front(), pngColumns.front(), 2);
    EXPECT_NEAR(pageColumns.back(), pngColumns.back(), 2);
    EXPECT_NEAR(double(pageColumns.size()), double(pngColumns.size()), 4);
}

// Whether every object the cross-reference table lists starts where it says: a reader repairs a
// wrong table without a word, so rendering alone would not show it.
bool CrossReferencesHold(const QByteArray& pdf)
{
    const qsizetype table = pdf.lastIndexOf("\nxref\n");
    const QRegularExpressionMatch start =
        QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")).match(QString::fromLatin1(pdf));
    if (table < 0 || !start.hasMatch() || start.captured(1).toLongLong() != table + 1)
        return false;
    const QList<QByteArray> lines = pdf.mid(table + 6).split('\n');
    const QList<QByteArray> range = lines.value(0).split(' ');
    const int count = range.value(1).toInt();
    for (int object = 1; object < count; ++object) {
        const qsizetype offset = lines.value(1 + object).left(10).toLongLong();
        if (!pdf.mid(offset).startsWith(QByteArray::number(object) + " 0 obj"))
            return false;
    }
    return count > 1;
}

TEST(PictureFormats, VectorPagesHaveExactlyTheAskedSize)
{
    // A pixel is three quarters of a point: 333 pixels are 249.75 points, which whole points
    // would round up, and 3 pixels 2.25, which they would round down. The drawing's top stays at
    // the rounded page's top, so the box's bottom moves by what the rounding added.
    struct Case {
        PictureSize size;
        const char* mediaBox;
    };
    const Case cases[] = {
        {{1280, 800}, "/MediaBox [0 0 960 600"},
        {{333, 777}, "/MediaBox [0 0.25 249.75 583"},
        {{3, 2}, "/MediaBox [0 0.5 2.25 2"},
    };
    for (const Case& c : cases) {
        const QSize size(c.size.width, c.size.height);
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        const QByteArray svg = ExampleAs(PictureFormat::Svg, c.size);
        QSvgRenderer renderer(svg);
        ASSERT_TRUE(renderer.isValid());
        EXPECT_EQ(renderer.defaultSize(), size);
        EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), size));

        const QByteArray pdf = ExampleAs(PictureFormat::Pdf, c.size);
        EXPECT_TRUE(pdf.contains(c.mediaBox)) << pdf.mid(pdf.indexOf("/MediaBox"), 40).toStdString();
        EXPECT_TRUE(CrossReferencesHold(pdf));
        EXPECT_EQ(RenderedPdfPage(pdf).size(), size);
    }
}

TEST(PictureFile, SavingWritesEachFormatAndRefusesWhatItMustNot)
{
    TemporaryDirectory directory;
    const fs::path statistics = directory.write("stats.txt", ReadWholeFile(EXAMPLES_DIR "/earnings.txt"));
    LineSeries series;
    const ChartPicture chart = LoadStatisticsPicture(series, statistics, DotSeparators());
    const FileIdentity protectedFiles[] = {*IdentityOfFile(statistics)};
    const std::pair<const char*, PictureFormat> formats[] = {
        {"chart.png", PictureFormat::Png}, {"chart.svg", PictureFormat::Svg}, {"chart.pdf", PictureFormat::Pdf}};
    for (const auto& [name, format] : formats) {
        SCOPED_TRACE(name);
        SavePicture(chart, format, {400, 300}, 2, directory.path() / name, protectedFiles);
        const std::string bytes = ReadWholeFile(directory.path() / name);
        const char* start = format == PictureFormat::Png ? "\x89PNG" : format == PictureFormat::Svg ? "<?xml" : "%PDF";
        EXPECT_EQ(bytes.rfind(start, 0), 0u);
    }
    // At a device pixel ratio of 2 a PNG holds twice the pixels each way.
    EXPECT_EQ(QImage((directory.path() / "chart.png").c_str()).size(), QSize(800, 600));

    const std::string statisticsBefore = ReadWholeFile(statistics);
    ::mkfifo((directory.path() / "fifo.png").c_str(), 0600);
    const std::pair<fs::path, std::string> refused[] = {
        {statistics, "It is the statistics file the chart shows"},
        {directory.path() / "fifo.png", "It is not a regular file"},
        {directory.path() / "missing" / "chart.png", "No such file or directory"},
    };
    for (const auto& [out, reason] : refused) {
        SCOPED_TRACE(out.string());
        try {
            SavePicture(chart, PictureFormat::Png, {400, 300}, 1, out, protectedFiles);
            ADD_FAILURE() << "saved";
        } catch (const OutputError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot write file \"" + out.lexically_normal().string() + "\". " + reason);
        }
    }
    EXPECT_EQ(ReadWholeFile(statistics), statisticsBefore);
    EXPECT_TRUE(fs::is_fifo(directory.path() / "fifo.png"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(directory.path()))
        ++entries;
    EXPECT_EQ(entries, 5u) << "the statistics file, three pictures and the fifo, nothing left behind";
}

TEST(PictureFormats, KnownByNameAndExtension)
{
    EXPECT_EQ(PictureFormatOfFileName("a/b.PnG"), PictureFormat::Png);
    EXPECT_EQ(PictureFormatOfFileName("b.svg"), PictureFormat::Svg);
    EXPECT_EQ(PictureFormatOfFileName("b.Pdf"), PictureFormat::Pdf);
    EXPECT_EQ(PictureFormatOfFileName("b.jpg"), std::nullopt);
    EXPECT_EQ(PictureFormatOfFileName("b.png/c"), std::nullopt);
    EXPECT_EQ(PictureFormatOfFileName("dir/.svg"), std::nullopt);
    EXPECT_EQ(PictureFormatOfName("SVG"), PictureFormat::Svg);
    EXPECT_EQ(PictureFormatOfName("gif"), std::nullopt);
}

}  // namespace

namespace {

TEST(StatisticsPicture, DatesUnderThePlotAndNoLegendOnRequest)
{
    // The example's days, read only where the dates are asked for.
    const RegionalSeparators separators;
    LineSeries withDays;
    LoadStatisticsPoints(withDays, EXAMPLES_DIR "/earnings.txt", separators.decimal, LineDays::Read);
    ASSERT_TRUE(withDays.hasDays());
    const ChartPicture dated = StatisticsPicture(withDays, separators, true, false);
    const ChartLayout layout = layoutPicture(dated, QSize(1280, 800));
    ASSERT_FALSE(layout.bottomLabels.empty());
    EXPECT_TRUE(layout.bottomLabels.front().text.contains(u"2026")) << layout.bottomLabels.front().text.toStdString();
    EXPECT_TRUE(layout.legend.isNull());

    LineSeries withoutDays;
    LoadStatisticsPoints(withoutDays, EXAMPLES_DIR "/earnings.txt", separators.decimal);
    EXPECT_FALSE(withoutDays.hasDays());
    const ChartLayout plain = layoutPicture(StatisticsPicture(withoutDays, separators), QSize(1280, 800));
    EXPECT_EQ(plain.bottomLabels.front().text, withoutDays.label(0));
    EXPECT_FALSE(plain.legend.isNull());
}

}  // namespace
