/*
 * Routes Qt's messages through handlers of its own. While a PlatformFailureGuard lives,
 * OnPlatformMessage keeps the first line of the first non-debug message. On a fatal one it prints
 * that kept reason, or else the fatal message's first line, and exits at once with the guard's
 * status; the destructor puts back the handler it replaced. SilenceQtNotes drops all but critical
 * and fatal messages and hands those on to the handler it replaced.
 */
#include "app/Display.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

int g_failureStatus = 1;
// Owned by the guard between its constructor and destructor, and null otherwise, so no reason is
// kept outside a guard.
QByteArray* g_firstReason = nullptr;
QtMessageHandler g_previousHandler = nullptr;

void OnPlatformMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        // Kept for the one line, not printed: Qt goes on to say the same in several ways.
        if (g_firstReason != nullptr && g_firstReason->isEmpty() && type != QtDebugMsg)
            *g_firstReason = message.section(u'\n', 0, 0).toLocal8Bit();
        return;
    }
    const QByteArray reason = g_firstReason != nullptr && !g_firstReason->isEmpty()
                                  ? *g_firstReason
                                  : message.section(u'\n', 0, 0).toLocal8Bit();
    std::fprintf(stderr, "quellbrook-statistics: cannot open the window: %s\n", reason.constData());
    std::fflush(stderr);
    (void)context;
    // _Exit hands no control back to Qt, which would abort after a fatal message, and runs no exit
    // handlers.
    std::_Exit(g_failureStatus);
}

QtMessageHandler g_batchHandler = nullptr;

void DropNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    if (g_batchHandler != nullptr)
        g_batchHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

PlatformFailureGuard::PlatformFailureGuard(int failureStatus)
{
    g_failureStatus = failureStatus;
    g_firstReason = new QByteArray;
    g_previousHandler = qInstallMessageHandler(OnPlatformMessage);
}

PlatformFailureGuard::~PlatformFailureGuard()
{
    qInstallMessageHandler(g_previousHandler);
    delete g_firstReason;
    g_firstReason = nullptr;
}

void SilenceQtNotes()
{
    g_batchHandler = qInstallMessageHandler(DropNotes);
}
