// For the tests only, loaded into the program under test with LD_PRELOAD: holds it at one system
// call until the test lets it go, so that the test acts (swaps a link, sends a signal) at exactly
// that moment instead of after a guessed sleep.
//   QUELLBROOK_PAUSE_AT   "open:NAME" (after the first open of a path ending in NAME), or
//                         "fdatasync" or "renameat2" (before the first such call)
//   QUELLBROOK_PAUSE_FDS  "W,R": a byte is written to W once paused, and one read from R to go on
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string_view>

namespace {

std::atomic<bool> g_paused{false};

void PauseIfAsked(std::string_view call, const char* path)
{
    const char* asked = ::getenv("QUELLBROOK_PAUSE_AT");
    const char* fds = ::getenv("QUELLBROOK_PAUSE_FDS");
    if (asked == nullptr || fds == nullptr)
        return;
    const std::string_view at(asked);
    if (at.substr(0, at.find(':')) != call)
        return;
    if (path != nullptr) {
        const std::string_view name = at.substr(at.find(':') + 1);
        const std::string_view opened(path);
        if (opened.size() < name.size() || opened.substr(opened.size() - name.size()) != name)
            return;
    }
    if (g_paused.exchange(true))
        return;
    int paused = -1;
    int resume = -1;
    if (std::sscanf(fds, "%d,%d", &paused, &resume) != 2)
        return;
    char byte = 'p';
    (void)::write(paused, &byte, 1);
    while (::read(resume, &byte, 1) < 0) {
    }
}

template<typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int OpenThenPause(const char* name, const char* path, int flags, va_list arguments)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
        mode = va_arg(arguments, mode_t);
    const int fd = Next<int (*)(const char*, int, ...)>(name)(path, flags, mode);
    PauseIfAsked("open", path);
    return fd;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int fd = OpenThenPause("open", path, flags, arguments);
    va_end(arguments);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int fd = OpenThenPause("open64", path, flags, arguments);
    va_end(arguments);
    return fd;
}

int fdatasync(int fd)
{
    PauseIfAsked("fdatasync", nullptr);
    return Next<int (*)(int)>("fdatasync")(fd);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    PauseIfAsked("renameat2", nullptr);
    return Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(fromFolder, from, toFolder, to, flags);
}
}
