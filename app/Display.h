#pragma once

// Opening the window where no display can be had: one plain line and exit status 1, in place of
// Qt's stack of plugin messages and an abort.

// Whether anything names a display (or a platform) to open the window on.
bool HasDisplay();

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

// Starts the window as the program of its own that holds it, with the same arguments, in place of
// this process: the program installed beside this one's folder tree, or in the build tree the one
// next to this one. Returns only when it cannot be started, after one line on standard error, with
// ExitFailure's status.
int StartTheWindowProgram(char* argv[]);
