#include "window/DesktopIdentity.h"

#include <QGuiApplication>

void IdentifyToTheDesktop()
{
    const QString id = QString::fromUtf8(DesktopFileName);
    QGuiApplication::setDesktopFileName(id);
    // Qt names X11 windows' class after the application name, which is the program's title; the
    // instance part is what docks match against the desktop entry, and the ICCCM reads it here.
    if (!qEnvironmentVariableIsSet("RESOURCE_NAME"))
        qputenv("RESOURCE_NAME", id.toUtf8());
}

QIcon ProgramIcon()
{
    return QIcon::fromTheme(QString::fromUtf8(DesktopFileName), QIcon(QString::fromUtf8(BuiltInIconPath)));
}
