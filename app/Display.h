#pragma once

// Exit statuses shared by both programs: 0 done, 1 a file, the output or the window failed, 2 a wrong
// command line.
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

// Opening the window where no display can be had: one plain line and exit status 1, in place of
// Qt's stack of plugin messages and an abort.

// Whether anything names a display (or a platform) to open the window on.
bool HasDisplay();
// Says in one line that no display is named to open the window on; returns ExitFailure.
int ReportNoDisplay();

// Until the returned guard ends, a platform that cannot be started (a DISPLAY naming no X server,
// a QT_QPA_PLATFORM naming no plugin) ends the program with one line on standard error, naming
// the first reason Qt gave, and exit status `failureStatus`.
class PlatformFailureGuard {
public:
    explicit PlatformFailureGuard(int failureStatus);
    ~PlatformFailureGuard();
    PlatformFailureGuard(const PlatformFailureGuard&) = delete;
    PlatformFailureGuard& operator=(const PlatformFailureGuard&) = delete;
};

// Qt's warnings and notes (a missing XDG_RUNTIME_DIR, a platform's limits) are left unsaid: a batch
// run's standard error is for its own failures.
void SilenceQtNotes();
