// render-file FILE OUT.png [WIDTHxHEIGHT] [--separator C] [--ratio R]
// Loads a statistics file the way the window does (record rule, figure, one point per readable
// line) into the chart, and writes the chart as a PNG, without a screen.
#include "chart/LineChartWidget.h"
#include "logic/StatisticsLoad.h"
#include "ui/Batch.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

// Settings from the command line. A run that gives only FILE and OUT gets a 1280x800 picture, ','
// as separator and ratio 1.
struct Options {
    std::string file;
    std::string out;
    int width = 1280;
    int height = 800;
    char separator = ',';
    double ratio = 1;
};

// Never returns, so parse can call it on any bad argument without a check after it.
[[noreturn]] void usage(const char* message)
{
    std::fprintf(stderr, "%s\nUsage: render-file FILE OUT.png [WIDTHxHEIGHT] [--separator C] [--ratio R]\n", message);
    std::exit(1);
}

Options parse(int argc, char** argv)
{
    Options options;
    int positional = 0;
    // The two options take the next argument and may come anywhere. Other arguments fill file,
    // output and size in that order. For example, "a.txt --ratio 2 b.png 640x480" gives file
    // a.txt, out b.png, ratio 2 and size 640x480.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--separator" || arg == "--ratio") {
            if (i + 1 >= argc)
                usage("A value is missing after an option.");
            const std::string_view value = argv[++i];
            if (arg == "--separator") {
                if (value.size() != 1)
                    usage("The separator must be one character.");
                options.separator = value[0];
            } else {
                // atof gives 0 for text that is not a number, which the range check then rejects;
                // the negated test also rejects NaN.
                options.ratio = std::atof(argv[i]);
                if (!(options.ratio >= 1 && options.ratio <= 4))
                    usage("The ratio must lie from 1 to 4.");
            }
        } else if (positional == 0) {
            options.file = arg, ++positional;
        } else if (positional == 1) {
            options.out = arg, ++positional;
        } else if (positional == 2) {
            // Both numbers must be read: "800x600" passes, while "800" fills one and is rejected.
            if (std::sscanf(argv[i], "%dx%d", &options.width, &options.height) != 2 || options.width < 1 ||
                options.height < 1 || options.width > 16384 || options.height > 16384)
                usage("The size must be WIDTHxHEIGHT, each from 1 to 16384.");
            ++positional;
        } else {
            usage("Too many arguments.");
        }
    }
    // The size is optional, so two positional arguments are enough.
    if (positional < 2)
        usage("A statistics file and an output file are needed.");
    return options;
}

}

int main(int argc, char** argv)
{
    // The offscreen platform must be set before QApplication is built on the next lines, so that
    // no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const Options options = parse(argc, argv);
    QApplication application(argc, argv);
    try {
        LineChartWidget chart;
        // The second separator is a no-break space when the file's separator is ',' and ','
        // otherwise, so the two never match.
        chart.setNumberSeparators(QChar(QLatin1Char(options.separator)), options.separator == ',' ? u'\u00a0' : u',');
        chart.setTitleText(ChartTitleText());
        const ReducedFile reduced = LoadReducedFile(options.file, options.separator);
        // The picture needs the points alone: a file with no day left still draws its empty chart.
        QString label;
        // Lines without a figure are skipped. A single label object is passed to every call.
        for (std::size_t index = 0; index < reduced.lines.count(); ++index) {
            if (const std::optional<double> figure = reduced.figure(index))
                AppendFigurePoint(chart.series(), *figure, reduced.lines.line(index), label);
        }
        const QImage image = RenderChart(chart, QSize(options.width, options.height), options.ratio);
        // A failed save becomes an exception, so it ends like a failed load: a message on stderr
        // and status 1.
        if (!image.save(QString::fromLocal8Bit(options.out.c_str()), "PNG"))
            throw std::runtime_error("Cannot write " + options.out);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
