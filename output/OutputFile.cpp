#include "output/OutputFile.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// As many links as the kernel follows in one path before it gives ELOOP.
constexpr int MaxLinksFollowed = 40;

std::string ReasonText(OutputError::Reason reason, int systemError)
{
    switch (reason) {
    case OutputError::Reason::IsProtected:
        return "It is the statistics file the chart shows";
    case OutputError::Reason::NotARegularFile:
        return "It is not a regular file";
    case OutputError::Reason::OwnerOnlyFolder:
        return "It is in a folder where only its owner may replace it";
    case OutputError::Reason::System:
        break;
    }
    return std::strerror(systemError);
}

[[noreturn]] void Fail(const std::filesystem::path& out, int systemError)
{
    throw OutputError(OutputError::Reason::System, systemError, out);
}

// The one judgement of what is there to be replaced: a regular file that is not protected.
void CheckReplaceable(const struct stat& existing, std::span<const FileIdentity> protectedFiles,
                      const std::filesystem::path& out)
{
    if (!S_ISREG(existing.st_mode))
        throw OutputError(OutputError::Reason::NotARegularFile, 0, out);
    const FileIdentity identity{existing.st_dev, existing.st_ino};
    if (std::find(protectedFiles.begin(), protectedFiles.end(), identity) != protectedFiles.end())
        throw OutputError(OutputError::Reason::IsProtected, 0, out);
}

// The descriptor `path` names, where it is one of this program's own: an entry of the folder in
// which the kernel lists them (/proc/self/fd, /dev/fd and /proc/thread-self/fd lead there).
std::optional<int> OwnDescriptorNamed(const std::filesystem::path& path)
{
    // The kernel names descriptors by their numbers alone, without leading zeros.
    const std::string name = path.filename().string();
    if (name.empty() || name.size() > 9 || (name.size() > 1 && name[0] == '0')
        || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (!path.has_parent_path())
        return std::nullopt;
    char resolved[PATH_MAX];
    if (::realpath(path.parent_path().c_str(), resolved) == nullptr)
        return std::nullopt;
    const std::string_view folder(resolved);
    const std::string process = "/proc/" + std::to_string(::getpid());
    if (!folder.starts_with(process) || !folder.ends_with("/fd"))
        return std::nullopt;
    // The process's own list, or the one of any of its threads, which share it.
    std::string_view between = folder.substr(process.size(), folder.size() - process.size() - 3);
    if (!between.empty()) {
        if (!between.starts_with("/task/"))
            return std::nullopt;
        between.remove_prefix(6);
        if (between.empty() || !std::all_of(between.begin(), between.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
    }
    return std::stoi(name);
}

// The standard stream that the shell's ">" or ">>" opened `file` as, for writing, where there is
// one: a picture written under that file's name goes into it through the stream, so what the shell
// writes before and after it stays in the file that keeps the name, instead of in a file that a
// rename took the name from.
std::optional<int> StandardStreamInto(const struct stat& file)
{
    if (!S_ISREG(file.st_mode))
        return std::nullopt;
    for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat status {};
        const int flags = ::fcntl(stream, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && ::fstat(stream, &status) == 0
            && status.st_dev == file.st_dev && status.st_ino == file.st_ino)
            return stream;
    }
    return std::nullopt;
}

// Where a write to `out` lands: the name it reaches with links followed one by one as the shell's
// ">" follows them (a link that leads nowhere gets the file it names created), or one of the
// program's own descriptors, named as one or the file a standard stream writes into. A descriptor is taken for what it is, never for the text of its
// link, which names a file that may be deleted ("log.bin (deleted)"), a pipe ("pipe:[...]"), or a
// file the descriptor no longer shares a name with. A loop fails with ELOOP.
struct Destination {
    std::filesystem::path name;
    std::optional<int> descriptor;
};

Destination FollowLinks(const std::filesystem::path& out)
{
    std::filesystem::path path = out;
    for (int followed = 0;; ++followed) {
        if (const std::optional<int> descriptor = OwnDescriptorNamed(path))
            return {path, descriptor};
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            // Nothing of that name yet: the file is created. Any other failure is the answer.
            if (errno == ENOENT)
                return {path, std::nullopt};
            Fail(out, errno);
        }
        if (!S_ISLNK(status.st_mode))
            return {path, StandardStreamInto(status)};
        if (followed == MaxLinksFollowed)
            Fail(out, ELOOP);
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error)
            Fail(out, error.value());
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
}

// One of the program's own descriptors as the target: written through where it is a regular file
// open for writing, and judged as any target is otherwise.
void CheckDescriptor(int descriptor, std::span<const FileIdentity> protectedFiles, const std::filesystem::path& out)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        Fail(out, errno);
    CheckReplaceable(status, protectedFiles, out);
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0)
        Fail(out, errno);
    // Open only for reading: the write would fail so, and is not tried.
    if ((flags & O_ACCMODE) == O_RDONLY)
        Fail(out, EBADF);
}

// Whether the process may act as the owner of any file (CAP_FOWNER), which the sticky bit yields to.
bool MayActAsAnyOwner()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct capabilities[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, capabilities) != 0)
        return ::geteuid() == 0;
    return (capabilities[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

// The target's folder, open, and the file's name in it.
class TargetFolder {
public:
    // `target` is the name `out` leads to.
    TargetFolder(const std::filesystem::path& target, const std::filesystem::path& out)
    {
        m_name = target.filename().string();
        if (m_name.empty() || m_name == "." || m_name == "..")
            Fail(out, EISDIR);
        const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            Fail(out, errno);
    }
    ~TargetFolder() { ::close(m_fd); }
    TargetFolder(const TargetFolder&) = delete;
    TargetFolder& operator=(const TargetFolder&) = delete;

    int fd() const { return m_fd; }
    const char* name() const { return m_name.c_str(); }

    // What has the name now, if anything; throws where it may not be replaced. With
    // `checkWritable`, a file the user may not write is refused as the shell's ">" refuses it, and
    // one whose name the folder's sticky bit keeps from the user is refused before anything is made.
    std::optional<struct stat> existing(std::span<const FileIdentity> protectedFiles, const std::filesystem::path& out,
                                        bool checkWritable) const
    {
        struct stat status {};
        if (::fstatat(m_fd, m_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                return std::nullopt;
            Fail(out, errno);
        }
        CheckReplaceable(status, protectedFiles, out);
        if (checkWritable && ::faccessat(m_fd, m_name.c_str(), W_OK, AT_EACCESS) != 0)
            Fail(out, errno);
        // A user who may act as any file's owner, as root may, is not held back by the bit.
        if (checkWritable && ownersOnly(status) && !MayActAsAnyOwner())
            throw OutputError(OutputError::Reason::OwnerOnlyFolder, EPERM, out);
        return status;
    }

    // Throws for a rename over `replaced` that failed with `error`, naming the sticky bit where
    // that is why.
    [[noreturn]] void failToReplace(const struct stat& replaced, int error, const std::filesystem::path& out) const
    {
        if (error == EPERM && ownersOnly(replaced))
            throw OutputError(OutputError::Reason::OwnerOnlyFolder, error, out);
        Fail(out, error);
    }

    // Whether the folder's sticky bit keeps `file`'s name for its owner and the folder's, neither
    // of them the user. The user may well write the file, and the shell's ">", which writes into
    // it, works; a replace needs the name.
    bool ownersOnly(const struct stat& file) const
    {
        struct stat folder {};
        const uid_t user = ::geteuid();
        return ::fstat(m_fd, &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 && file.st_uid != user && folder.st_uid != user;
    }

private:
    int m_fd = -1;
    std::string m_name;
};

// The temporary file that a signal must remove before the program ends: set only while it has a
// name. The handler reads these and nothing else.
volatile sig_atomic_t g_temporaryNamed = 0;
int g_temporaryFolder = -1;
char g_temporaryName[32];

void RemoveTemporaryAndEnd(int signal)
{
    if (g_temporaryNamed)
        ::unlinkat(g_temporaryFolder, g_temporaryName, 0);
    struct sigaction original {};
    original.sa_handler = SIG_DFL;
    ::sigaction(signal, &original, nullptr);
    // Delivered once the handler returns, with its usual effect: the program ends by that signal.
    ::raise(signal);
}

constexpr std::array<int, 3> EndingSignals{SIGINT, SIGTERM, SIGHUP};

// For as long as a write lasts: INT, TERM and HUP remove its temporary file on their way (where
// the program has left them to end it), and a file size limit is a failed write (EFBIG) instead of
// a signal that ends the program without a word.
class SignalsDuringWrite {
public:
    SignalsDuringWrite()
    {
        for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
            ::sigaction(EndingSignals[i], nullptr, &m_before[i]);
            if ((m_before[i].sa_flags & SA_SIGINFO) == 0 && m_before[i].sa_handler == SIG_DFL) {
                struct sigaction cleanup {};
                cleanup.sa_handler = RemoveTemporaryAndEnd;
                sigemptyset(&cleanup.sa_mask);
                ::sigaction(EndingSignals[i], &cleanup, nullptr);
            }
        }
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &m_fileSizeBefore);
    }
    ~SignalsDuringWrite()
    {
        for (std::size_t i = 0; i < EndingSignals.size(); ++i)
            ::sigaction(EndingSignals[i], &m_before[i], nullptr);
        ::sigaction(SIGXFSZ, &m_fileSizeBefore, nullptr);
    }
    SignalsDuringWrite(const SignalsDuringWrite&) = delete;
    SignalsDuringWrite& operator=(const SignalsDuringWrite&) = delete;

private:
    std::array<struct sigaction, EndingSignals.size()> m_before{};
    struct sigaction m_fileSizeBefore {};
};

// Runs `step` with the ending signals held back, so that a name it makes and its record for the
// handler come into being together.
template<typename Step>
auto WithEndingSignalsHeld(Step&& step)
{
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : EndingSignals)
        sigaddset(&held, signal);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &held, &before);
    const auto result = step();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return result;
}

// A short name of the temporary kind, free to try: whatever the target's name, it fits.
std::string TemporaryName()
{
    static std::mt19937 random{std::random_device{}()};
    char name[sizeof g_temporaryName];
    std::snprintf(name, sizeof name, "%.*s%08x", static_cast<int>(TemporaryNamePrefix.size()), TemporaryNamePrefix.data(),
                  static_cast<unsigned>(random()));
    return name;
}

// The temporary file of one write: its descriptor and, once it has one, its name in the folder.
class TemporaryFile {
public:
    TemporaryFile(const TargetFolder& folder, const OutputSystemCalls& calls, const std::filesystem::path& out)
        : m_folder(folder), m_calls(calls), m_out(out)
    {
        m_fd = calls.openUnnamed(folder.fd());
        // Some file systems, and old kernels, have no unnamed files: the file gets its name at once.
        if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR))
            m_fd = giveName([&](const char* name) { return calls.openNamed(folder.fd(), name); });
        if (m_fd < 0)
            Fail(out, errno);
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        forgetName(true);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }

    // Gives the file its name in the folder, if it has none yet.
    void name()
    {
        if (!m_name.empty())
            return;
        if (giveName([&](const char* name) { return m_calls.link(m_fd, m_folder.fd(), name); }) < 0)
            Fail(m_out, errno);
    }
    const char* temporaryName() const { return m_name.c_str(); }

    // After the rename: the name is the target's now, or (after an exchange) holds the old file,
    // which goes.
    void forgetName(bool remove)
    {
        if (m_name.empty())
            return;
        WithEndingSignalsHeld([&] {
            if (remove)
                ::unlinkat(m_folder.fd(), m_name.c_str(), 0);
            g_temporaryNamed = 0;
            return 0;
        });
        m_name.clear();
    }

private:
    // Runs `makeName` with fresh names until one is free; records the name for the signals.
    template<typename MakeName>
    int giveName(MakeName&& makeName)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = TemporaryName();
            const int result = WithEndingSignalsHeld([&] {
                const int made = makeName(name.c_str());
                if (made >= 0) {
                    std::memcpy(g_temporaryName, name.c_str(), name.size() + 1);
                    g_temporaryFolder = m_folder.fd();
                    g_temporaryNamed = 1;
                }
                return made;
            });
            if (result >= 0) {
                m_name = name;
                return result;
            }
            if (errno != EEXIST)
                return -1;
        }
        errno = EEXIST;
        return -1;
    }

    const TargetFolder& m_folder;
    const OutputSystemCalls& m_calls;
    const std::filesystem::path& m_out;
    int m_fd = -1;
    std::string m_name;
};

int OpenUnnamed(int folder)
{
    // 0666 less the umask: the permissions a new file of this user gets, as with ">".
    return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

int OpenNamed(int folder, const char* name)
{
    return ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
}

int LinkUnnamed(int file, int folder, const char* name)
{
    // Without the right to link any descriptor, through its entry in /proc.
    if (::linkat(file, "", folder, name, AT_EMPTY_PATH) == 0)
        return 0;
    if (errno == EEXIST)
        return -1;
    char path[40];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", file);
    return ::linkat(AT_FDCWD, path, folder, name, AT_SYMLINK_FOLLOW);
}

int RenameInFolder(int folder, const char* from, const char* to, unsigned int flags)
{
    return ::renameat2(folder, from, folder, to, flags);
}

int SyncFolder(int folder)
{
    return ::fsync(folder);
}

bool WriteAll(ssize_t (*write)(int, const void*, size_t), int fd, std::string_view bytes)
{
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

OutputError::OutputError(Reason reason, int systemError, const std::filesystem::path& target)
    : std::runtime_error("Cannot write file \"" + ShownPath(target).string() + "\". " + ReasonText(reason, systemError))
    , m_reason(reason)
    , m_systemError(systemError)
    , m_target(target)
{
}

std::optional<FileIdentity> IdentityOfFile(const std::filesystem::path& file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

bool CheckOutputTarget(const std::filesystem::path& out, std::span<const FileIdentity> protectedFiles)
{
    const Destination destination = FollowLinks(out);
    if (destination.descriptor) {
        CheckDescriptor(*destination.descriptor, protectedFiles, out);
        return true;
    }
    const TargetFolder folder(destination.name, out);
    return folder.existing(protectedFiles, out, true).has_value();
}

void CheckStandardOutput(std::span<const FileIdentity> protectedFiles)
{
    struct stat status {};
    if (::fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode))
        CheckReplaceable(status, protectedFiles, "/dev/stdout");
}

const OutputSystemCalls& SystemOutputCalls()
{
    static const OutputSystemCalls calls{OpenUnnamed, OpenNamed, LinkUnnamed, ::write, ::fdatasync, RenameInFolder, SyncFolder};
    return calls;
}

void WriteOutputFile(const std::filesystem::path& out, std::string_view bytes,
                     std::span<const FileIdentity> protectedFiles, const OutputSystemCalls& calls)
{
    const SignalsDuringWrite signals;
    // Looked at now, not when the run began: whatever the name leads to by now is what counts.
    const Destination destination = FollowLinks(out);
    if (destination.descriptor) {
        // Written into, at the descriptor's offset, as the shell writes into what its ">" or ">>"
        // opened: what is there before and what is written after stay. The file has no name of
        // its own to replace (it may have none left, or share it with others), so this is not
        // the safe replace: the picture appears as it is written.
        CheckDescriptor(*destination.descriptor, protectedFiles, out);
        if (!WriteAll(calls.write, *destination.descriptor, bytes))
            Fail(out, errno);
        return;
    }
    const TargetFolder folder(destination.name, out);
    const std::optional<struct stat> existing = folder.existing(protectedFiles, out, true);

    TemporaryFile temporary(folder, calls, out);
    // A replaced file keeps its owner and group where the user may set them, and its permissions.
    if (existing) {
        if (::fchown(temporary.fd(), existing->st_uid, existing->st_gid) != 0)
            (void)::fchown(temporary.fd(), static_cast<uid_t>(-1), existing->st_gid);
        if (::fchmod(temporary.fd(), existing->st_mode & 07777) != 0)
            Fail(out, errno);
    }
    if (!WriteAll(calls.write, temporary.fd(), bytes) || calls.syncData(temporary.fd()) != 0)
        Fail(out, errno);
    temporary.name();

    // Looked at again right before the rename, which replaces whatever has the name by then.
    const std::optional<struct stat> replaced = folder.existing(protectedFiles, out, false);
    if (!replaced) {
        // Where the file system knows no such flag, a plain rename does, as nothing had the name.
        if (calls.rename(folder.fd(), temporary.temporaryName(), folder.name(), RENAME_NOREPLACE) != 0
            && (errno != EINVAL || calls.rename(folder.fd(), temporary.temporaryName(), folder.name(), 0) != 0))
            Fail(out, errno);
        temporary.forgetName(false);
        if (calls.syncFolder(folder.fd()) != 0 && errno != EINVAL) {
            const int reason = errno;
            ::unlinkat(folder.fd(), folder.name(), 0);
            Fail(out, reason);
        }
        return;
    }
    // The two swap names, so that the old file is still there to put back until the folder is on
    // the disk; where the file system cannot swap, a plain rename replaces it.
    bool swapped = calls.rename(folder.fd(), temporary.temporaryName(), folder.name(), RENAME_EXCHANGE) == 0;
    if (!swapped) {
        if (errno != EINVAL || calls.rename(folder.fd(), temporary.temporaryName(), folder.name(), 0) != 0)
            folder.failToReplace(*replaced, errno, out);
        temporary.forgetName(false);
    }
    struct stat swappedOut {};
    if (swapped && ::fstatat(folder.fd(), temporary.temporaryName(), &swappedOut, AT_SYMLINK_NOFOLLOW) == 0) {
        // What was replaced, known for certain now: were it protected after all, it goes back.
        try {
            CheckReplaceable(swappedOut, protectedFiles, out);
        } catch (const OutputError&) {
            calls.rename(folder.fd(), temporary.temporaryName(), folder.name(), RENAME_EXCHANGE);
            throw;
        }
    }
    if (calls.syncFolder(folder.fd()) != 0 && errno != EINVAL) {
        const int reason = errno;
        if (swapped)
            calls.rename(folder.fd(), temporary.temporaryName(), folder.name(), RENAME_EXCHANGE);
        Fail(out, reason);
    }
    // The old file, under the temporary name since the swap, goes with the temporary name.
    temporary.forgetName(swapped);
}

void WriteAllTo(int fd, std::string_view bytes, const std::string& whatFailed)
{
    const SignalsDuringWrite signals;
    if (!WriteAll(::write, fd, bytes))
        throw std::runtime_error(whatFailed + ". " + std::strerror(errno));
}

std::filesystem::path ShownPath(const std::filesystem::path& file)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return (error ? file : absolute).lexically_normal();
}
