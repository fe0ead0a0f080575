#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// Writing a file so that nothing is lost: the one writer of every picture, for the command line
// and the window alike. Plain C++ and POSIX, no Qt.
//
// A write follows links as the shell's ">" does, looks at what it would replace at the moment of
// writing, and never replaces a protected file (the statistics file a picture shows) nor anything
// that is not a regular file. The bytes go to a temporary file in the target's folder, unnamed
// where the file system allows it; they reach the disk before the rename, and the rename reaches
// it before the write returns. A failure leaves the old file as it was and no file behind; a
// signal (INT, TERM, HUP) removes the temporary file before the program ends; a kill leaves at
// most one file whose name starts with TemporaryNamePrefix.
//
// A name that leads into the list of the program's own descriptors (/proc/self/fd/N, /dev/fd/N,
// /dev/stdout, directly or through links) is that descriptor, not the file its link's text names:
// a regular file open for writing is written into at the descriptor's offset, as the shell writes
// into what its ">" or ">>" opened, and never replaced; anything else is refused as any target is.

// A file as the file system knows it: the same device and inode is the same file, whatever name
// or link leads to it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// The file `file` names, links followed; nothing where it cannot be looked at.
std::optional<FileIdentity> IdentityOfFile(const std::filesystem::path& file);

// The start of every temporary file's name, so that one left by a kill is known for what it is.
inline constexpr std::string_view TemporaryNamePrefix = ".quellbrook-";

// Why a file was not written. what() is the command line's one line: "Cannot write file "<full
// path>". <reason>".
class OutputError : public std::runtime_error {
public:
    enum class Reason {
        IsProtected,      // It is a file the write must never replace.
        NotARegularFile,  // A pipe, a device, a socket or a folder: it would be replaced or written into.
        System,           // The system refused a step; systemError() says why.
        // The folder's sticky bit keeps the name for the file's owner and the folder's: the file
        // could be written into, but not replaced, which needs its name. systemError() is EPERM.
        OwnerOnlyFolder,
    };
    OutputError(Reason reason, int systemError, const std::filesystem::path& target);

    Reason reason() const { return m_reason; }
    // The errno of a Reason::System failure.
    int systemError() const { return m_systemError; }
    // The name the write was asked for, as given.
    const std::filesystem::path& target() const { return m_target; }

private:
    Reason m_reason;
    int m_systemError;
    std::filesystem::path m_target;
};

// What a write to `out` would replace, looked at now. Throws OutputError where the write would be
// refused: a protected file, not a regular file, a link loop or a missing folder on a link's way,
// a file the user may not write, a descriptor that is closed or open only for reading. Returns
// whether a file of that name exists (a descriptor's file always does), so that a caller may ask
// before replacing or writing into it.
bool CheckOutputTarget(const std::filesystem::path& out, std::span<const FileIdentity> protectedFiles);

// Standard output as a target: throws OutputError (IsProtected) when it is one of `protectedFiles`,
// however it was opened (">>", "<>", a link).
void CheckStandardOutput(std::span<const FileIdentity> protectedFiles);

// The system calls a write makes at the steps that may fail, each replaceable so that tests can
// make any one of them fail. Each returns -1 and sets errno on a failure, as the system's do.
struct OutputSystemCalls {
    int (*openUnnamed)(int folder);                        // An unnamed file in `folder`, for writing.
    int (*openNamed)(int folder, const char* name);        // A new file `name` in `folder`, for writing.
    int (*link)(int file, int folder, const char* name);   // Gives the unnamed `file` a name.
    ssize_t (*write)(int file, const void* bytes, size_t count);
    int (*syncData)(int file);
    int (*rename)(int folder, const char* from, const char* to, unsigned int flags);
    int (*syncFolder)(int folder);
};
const OutputSystemCalls& SystemOutputCalls();

// Writes `bytes` as the whole of `out`, as described above. Throws OutputError.
void WriteOutputFile(const std::filesystem::path& out, std::string_view bytes,
                     std::span<const FileIdentity> protectedFiles, const OutputSystemCalls& calls = SystemOutputCalls());

// Writes all of `bytes` to the open descriptor `fd`, going on after interruptions and short
// writes. Throws std::runtime_error with "<what failed>. <reason>".
void WriteAllTo(int fd, std::string_view bytes, const std::string& whatFailed);

// The full path shown in messages: absolute, without "." and ".." steps.
std::filesystem::path ShownPath(const std::filesystem::path& file);
