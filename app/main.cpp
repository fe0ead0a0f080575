#include "app/QtTranslations.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>
#include <cstdlib>

namespace {

// Without a display Qt prints a stack of plugin messages and aborts; one plain line says it better.
bool HasDisplay()
{
    const auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char* argv[])
{
    if (!HasDisplay()) {
        std::fputs("quellbrook-statistics: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n",
                   stderr);
        return 1;
    }
    QApplication application(argc, argv);
    // The file dialog and the message box speak the user's language, as the rest of the window does.
    installQtTranslations(application, QLocale());
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
