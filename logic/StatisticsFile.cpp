#include "logic/StatisticsFile.h"

#include "logic/StatisticsError.h"
#include "logic/WorkingLines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The checksum is compiled in, so it is inlined into the reading loops.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

std::string CannotOpenText(const std::filesystem::path& file, std::string reason)
{
    // The reason ends the sentence that the error report closes with its own full stop.
    while (!reason.empty() && (reason.back() == '.' || static_cast<unsigned char>(reason.back()) <= ' '))
        reason.pop_back();
    std::error_code ignored;
    std::filesystem::path full = std::filesystem::absolute(file, ignored);
    if (full.empty())
        full = file;
    return "Cannot open file \"" + full.lexically_normal().string() + "\". " + reason;
}

// Runs a step that reads the file, giving its failure the file's name.
template<typename Step>
void WithFileName(const std::filesystem::path& file, Step&& step)
{
    try {
        step();
    } catch (const StatisticsError& e) {
        throw StatisticsError(CannotOpenText(file, e.what()));
    }
}

// The times of a status, in nanoseconds since the epoch.
StatisticsFile::Times TimesOf(const struct stat& status)
{
    return {std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
            std::int64_t(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec};
}

// Whether a file last changed at `times` may change again without its times moving: where it
// changed within the last two ticks of the clock that file systems stamp times with (or after now,
// as a clock set back leaves it). Kernels since 6.13 stamp a change right after its times were read
// finer than the tick, so there this only costs a second look at a file that has just changed.
bool ChangedLately(const StatisticsFile::Times& times)
{
    timespec now { };
    timespec tick { };
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || ::clock_getres(CLOCK_REALTIME_COARSE, &tick) != 0)
        return true;
    const std::int64_t nowNs = std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    const std::int64_t tickNs = std::int64_t(tick.tv_sec) * 1'000'000'000 + tick.tv_nsec;
    return std::max(times.modifiedNs, times.changedNs) >= nowNs - 2 * tickNs;
}

ssize_t SystemReadAt(int file, void* buffer, size_t count, off_t offset)
{
    return ::pread(file, buffer, count, offset);
}

int SystemStatus(int file, struct stat* status)
{
    return ::fstat(file, status);
}

// Reads up to `count` bytes at `offset` into `buffer`; gives how many there were before the file
// ended. Throws StatisticsError (the reason only) when it cannot be read.
std::size_t ReadUpTo(const ReadingSystemCalls& calls, int fd, char* buffer, std::size_t count, std::size_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = calls.readAt(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw StatisticsError(std::strerror(errno));
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace

const ReadingSystemCalls& SystemReadingCalls()
{
    static const ReadingSystemCalls calls{SystemReadAt, SystemStatus};
    return calls;
}

StatisticsFile::StatisticsFile(const std::filesystem::path& file, const ReadingSystemCalls& calls)
    : m_file(file)
    , m_calls(calls)
{
    // Non-blocking, so a pipe without a writer is refused below instead of hanging the program.
    m_fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0)
        throw StatisticsError(CannotOpenText(file, std::strerror(errno)));
    try {
        struct stat status { };
        if (m_calls.status(m_fd, &status) != 0)
            throw StatisticsError(CannotOpenText(file, std::strerror(errno)));
        if (S_ISDIR(status.st_mode))
            throw StatisticsError(CannotOpenText(file, std::strerror(EISDIR)));
        // Devices and pipes have no size to check and may never end, like /dev/zero.
        if (!S_ISREG(status.st_mode))
            throw StatisticsError(CannotOpenText(file, "Not a regular file"));
        // Checked before reading, so a huge or sparse file fails at once instead of filling memory.
        WorkingLines::checkCapacity(status.st_size < 0 ? WorkingLines::CapacityBytes + 1
                                                       : static_cast<std::uintmax_t>(status.st_size));
        m_identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
        m_opened = status;
    } catch (...) {
        ::close(m_fd);
        throw;
    }
}

StatisticsFile::~StatisticsFile()
{
    ::close(m_fd);
}

struct stat StatisticsFile::status() const
{
    struct stat status { };
    WithFileName(m_file, [&] {
        if (m_calls.status(m_fd, &status) != 0)
            throw StatisticsError(std::strerror(errno));
    });
    return status;
}

StatisticsFile::Version::Version(const StatisticsFile& file, bool first)
    : m_file(file)
{
    const struct stat status = first ? file.m_opened : file.status();
    // The file may have grown since it was opened, or since the last reading.
    WorkingLines::checkCapacity(status.st_size < 0 ? WorkingLines::CapacityBytes + 1
                                                   : static_cast<std::uintmax_t>(status.st_size));
    m_size = static_cast<std::size_t>(status.st_size);
    m_times = TimesOf(status);
    m_changedLately = ChangedLately(m_times);
}

void StatisticsFile::Version::readAt(char* buffer, std::size_t count, std::size_t offset) const
{
    std::size_t got = 0;
    WithFileName(m_file.m_file, [&] { got = ReadUpTo(m_file.m_calls, m_file.m_fd, buffer, count, offset); });
    if (got < count)
        throw Changed{};
    const Taken taken{offset, count, XXH3_64bits(buffer, count)};
    const std::lock_guard lock(m_mutex);
    m_taken.push_back(taken);
}

bool StatisticsFile::Version::grew() const
{
    const struct stat status = m_file.status();
    if (status.st_size < static_cast<off_t>(m_size))
        throw Changed{};
    if (status.st_size > static_cast<off_t>(m_size))
        return true;
    // A file whose size the system does not tell (as in /proc) shows what it holds by being read.
    char extra;
    std::size_t got = 0;
    WithFileName(m_file.m_file, [&] { got = ReadUpTo(m_file.m_calls, m_file.m_fd, &extra, 1, m_size); });
    return got > 0;
}

bool StatisticsFile::holds(const Version& version) const
{
    const struct stat now = status();
    if (now.st_size < static_cast<off_t>(version.m_size))
        return false;
    if (TimesOf(now) == version.m_times && !version.m_changedLately)
        return true;
    // The file was written to while it was read, or may have been: an append leaves the bytes taken
    // as they were, a rewrite does not. They are read once more and compared by their checksums.
    constexpr std::size_t WindowBytes = std::size_t(1) << 20;
    const std::unique_ptr<char[]> window(new char[WindowBytes]);
    XXH3_state_t state;
    for (const Version::Taken& taken : version.m_taken) {
        XXH3_64bits_reset(&state);
        for (std::size_t done = 0; done < taken.count;) {
            const std::size_t count = std::min(WindowBytes, taken.count - done);
            std::size_t got = 0;
            WithFileName(m_file, [&] { got = ReadUpTo(m_calls, m_fd, window.get(), count, taken.offset + done); });
            if (got < count)
                return false;
            XXH3_64bits_update(&state, window.get(), count);
            done += count;
        }
        if (XXH3_64bits_digest(&state) != taken.checksum)
            return false;
    }
    return true;
}

void StatisticsFile::refuseAsChanged() const
{
    throw StatisticsError(CannotOpenText(m_file, "The file changed while it was being read"));
}
