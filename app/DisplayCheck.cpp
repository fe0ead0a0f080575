// The display checks of app/Display.h, in plain C++: the command makes them without loading Qt.
#include "app/Display.h"

#include <cstdio>
#include <cstdlib>

bool HasDisplay()
{
    const auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

int ReportNoDisplay()
{
    std::fputs("quellbrook-statistics: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n",
               stderr);
    return ExitFailure;
}
