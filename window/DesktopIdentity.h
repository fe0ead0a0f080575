#pragma once

#include <QIcon>
#include <QString>

// The program's id: the name of its desktop entry, its icon and its metainfo.
inline constexpr const char* DesktopFileName = "io.github.quellbrook.statistics";

// The program's icon as built into the executable, for systems where it is not installed.
inline constexpr const char* BuiltInIconPath = ":/icons/io.github.quellbrook.statistics.svg";

// Names the program's windows after its desktop entry, so docks and task switchers show the
// entry's name and icon for them: the Wayland app id and the X11 window class instance become the
// id. Call once the application object exists and before the first window is shown. An instance
// name the user set in RESOURCE_NAME is kept.
void IdentifyToTheDesktop();

// The program's icon: the icon theme's where the program is installed, else the same picture built
// into the executable.
QIcon ProgramIcon();
