#include "app/WindowLauncher.h"

#include "app/Display.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

constexpr const char* WindowProgramName = "quellbrook-statistics-window";

}  // namespace

int StartTheWindowProgram(char* argv[])
{
    // Next to this program first, where a build tree has both; then where an installed tree has it,
    // found from this program's folder.
    std::error_code unknown;
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", unknown).parent_path();
    if (unknown) {
        std::fprintf(stderr, "quellbrook-statistics: cannot start the window: %s\n", unknown.message().c_str());
        return ExitFailure;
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
    return ExitFailure;
}
