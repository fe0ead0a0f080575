// Draws the window offscreen with a statistics file loaded and saves it as PNG: the picture in the
// README. Usage: window-screenshot FILE OUT.png [WIDTHxHEIGHT]
#include "window/Unit1.h"

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: window-screenshot FILE OUT.png [WIDTHxHEIGHT]\n", stderr);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    int width = 900;
    int height = 560;
    if (argc > 3 && std::sscanf(argv[3], "%dx%d", &width, &height) != 2) {
        std::fputs("window-screenshot: the size is WIDTHxHEIGHT, e.g. 900x560\n", stderr);
        return 2;
    }

    TForm1 form;
    bool failed = false;
    form.setOpenDialog([&](QWidget*, const QString&) { return std::optional<QString>(QString::fromLocal8Bit(argv[1])); });
    form.setErrorReport([&](const QString& text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        failed = true;
    });
    form.show();
    QApplication::processEvents();
    // The first activation maximises the window to the offscreen screen; restored, it keeps the
    // size asked for.
    form.showNormal();
    form.resize(width, height);
    QApplication::processEvents();
    form.Button1Click();
    if (failed)
        return 1;
    QApplication::processEvents();
    if (!form.grab().toImage().save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "window-screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
