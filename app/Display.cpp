#include "app/Display.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

constexpr const char* WindowProgramName = "quellbrook-statistics-window";

int g_failureStatus = 1;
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

bool HasDisplay()
{
    const auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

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

int StartTheWindowProgram(char* argv[])
{
    // Next to this program first, where a build tree has both; then where an installed tree has it,
    // found from this program's folder.
    std::error_code unknown;
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", unknown).parent_path();
    if (unknown) {
        std::fprintf(stderr, "quellbrook-statistics: cannot start the window: %s\n", unknown.message().c_str());
        return 1;
    }
    const std::string candidates[] = {
        (folder / WindowProgramName).string(),
        (folder / QUELLBROOK_WINDOW_PROGRAM_DIR_FROM_BIN / WindowProgramName).lexically_normal().string(),
    };
    const std::string* tried = nullptr;
    int failure = ENOENT;
    for (const std::string& program : candidates) {
        ::execv(program.c_str(), argv);
        tried = &program;
        failure = errno;
        if (failure != ENOENT)
            break;
    }
    std::fprintf(stderr, "quellbrook-statistics: cannot start the window: %s: %s\n", tried->c_str(), std::strerror(failure));
    return 1;
}
