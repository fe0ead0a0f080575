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

// Starts `programName` in place of this process, found as the header says; `purpose` ends the
// failure's "cannot ..." line.
int StartTheProgramBeside(const char* programName, const char* purpose, char* argv[])
{
    // Next to this program first, where a build tree has both; then where an installed tree has it,
    // found from this program's folder.
    std::error_code unknown;
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", unknown).parent_path();
    if (unknown) {
        std::fprintf(stderr, "quellbrook-statistics: cannot %s: %s\n", purpose, unknown.message().c_str());
        return ExitFailure;
    }
    const std::string candidates[] = {
        (folder / programName).string(),
        (folder / QUELLBROOK_PROGRAM_DIR_FROM_BIN / programName).lexically_normal().string(),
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
    std::fprintf(stderr, "quellbrook-statistics: cannot %s: %s: %s\n", purpose, tried->c_str(), std::strerror(failure));
    return ExitFailure;
}

}  // namespace

int StartTheWindowProgram(char* argv[])
{
    return StartTheProgramBeside("quellbrook-statistics-window", "start the window", argv);
}

int StartThePictureProgram(char* argv[])
{
    return StartTheProgramBeside("quellbrook-statistics-picture", "start the picture's program", argv);
}
