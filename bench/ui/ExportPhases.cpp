// Times the steps of `quellbrook-statistics --export-png` inside one process, once each, in the
// command's order: the application object, the regional settings, the load, the image's memory,
// the layout (the first text measured loads the fonts), the drawing, the PNG encoding and the
// writing. What comes
// before main (loading and relocating the libraries) is the time of `--version`, measured apart.
// Usage: export-phases FILE [OUT.png]
#include "chart/ChartPicture.h"
#include "chart/LineSeries.h"
#include "batch/Batch.h"
#include "batch/PictureFile.h"
#include "batch/PngEncoder.h"
#include "batch/RegionalSettings.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

class Phases {
public:
    void mark(const char* name)
    {
        const Clock::time_point now = Clock::now();
        std::printf("%-28s %8.2f ms\n", name, std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
    }

private:
    Clock::time_point m_last = Clock::now();
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: export-phases FILE [OUT.png]\n", stderr);
        return 2;
    }
    const char* out = argc > 2 ? argv[2] : "/tmp/export-phases.png";
    Phases phases;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    phases.mark("QGuiApplication");
    const RegionalSeparators separators = ReadRegionalSeparators();
    phases.mark("regional settings");
    LineSeries series;
    LoadStatisticsPoints(series, argv[1], separators.decimal);
    const ChartPicture picture = StatisticsPicture(series, separators);
    phases.mark("load");
    const QSize size(DefaultPictureSize.width, DefaultPictureSize.height);
    QImage image(size, QImage::Format_RGB32);
    // Touched once, so that the drawing below is timed without the image's page faults.
    image.fill(Qt::white);
    phases.mark("image memory (page faults)");
    const ChartLayout layout = layoutPicture(picture, size, &image);
    phases.mark("layout (fonts on first use)");
    {
        QPainter painter(&image);
        drawChart(painter, picture, layout, 1);
    }
    phases.mark("drawing");
    const QByteArray png = EncodeChartPng(image);
    phases.mark("encode PNG");
    WriteOutputFile(out, std::string_view(png.constData(), static_cast<std::size_t>(png.size())), {});
    phases.mark("write the file");
    return 0;
}
