#include "logic/StatisticsFile.h"

#include "logic/StatisticsError.h"
#include "logic/WorkingLines.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Reads exactly `size` bytes at `offset` of `fd` into `buffer`; throws StatisticsError (the reason
// only) when the file ends first.
void ReadExactlyAt(int fd, char* buffer, std::size_t size, std::size_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw StatisticsError(std::strerror(errno));
        }
        if (got == 0)
            throw StatisticsError("The file became shorter while it was being read");
        done += static_cast<std::size_t>(got);
    }
}

// Whether the file holds anything at or after `size`; throws StatisticsError (the reason only)
// when it cannot be read.
bool HasBytesAt(int fd, std::size_t size)
{
    char extra;
    ssize_t got;
    do
        got = ::pread(fd, &extra, 1, static_cast<off_t>(size));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        throw StatisticsError(std::strerror(errno));
    return got > 0;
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

}  // namespace

StatisticsFile::StatisticsFile(const std::filesystem::path& file)
    : m_file(file)
{
    // Non-blocking, so a pipe without a writer is refused below instead of hanging the program.
    m_fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0)
        throw StatisticsError(CannotOpenText(file, std::strerror(errno)));
    try {
        struct stat status { };
        if (::fstat(m_fd, &status) != 0)
            throw StatisticsError(CannotOpenText(file, std::strerror(errno)));
        if (S_ISDIR(status.st_mode))
            throw StatisticsError(CannotOpenText(file, std::strerror(EISDIR)));
        // Devices and pipes have no size to check and may never end, like /dev/zero.
        if (!S_ISREG(status.st_mode))
            throw StatisticsError(CannotOpenText(file, "Not a regular file"));
        // Checked before reading, so a huge or sparse file fails at once instead of filling memory.
        WorkingLines::checkCapacity(status.st_size < 0 ? WorkingLines::CapacityBytes + 1
                                                       : static_cast<std::uintmax_t>(status.st_size));
        m_size = static_cast<std::size_t>(status.st_size);
        m_identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    } catch (...) {
        ::close(m_fd);
        throw;
    }
}

StatisticsFile::~StatisticsFile()
{
    ::close(m_fd);
}

void StatisticsFile::readAt(char* buffer, std::size_t count, std::size_t offset) const
{
    WithFileName(m_file, [&] { ReadExactlyAt(m_fd, buffer, count, offset); });
}

bool StatisticsFile::grewSinceOpened() const
{
    bool grew = false;
    WithFileName(m_file, [&] { grew = HasBytesAt(m_fd, m_size); });
    return grew;
}
