#include "logic/WorkingLines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Dollar = '$';
// The record rule drops this many characters after the first dollar sign.
constexpr std::size_t SkippedAfterDollar = 20;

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

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

WorkingLines WorkingLines::fromText(std::string_view text)
{
    if (text.size() > CapacityBytes)
        throw StatisticsError("Text exceeds memo capacity");
    HugePageBuffer buffer(text.size());
    if (!text.empty())
        std::memcpy(buffer.data(), text.data(), text.size());
    return fromText(std::move(buffer), text.size());
}

WorkingLines WorkingLines::fromText(HugePageBuffer text, std::size_t size)
{
    if (size > CapacityBytes)
        throw StatisticsError("Text exceeds memo capacity");

    const char* const begin = static_cast<const char*>(text.data());
    // The text ends at its first NUL: whatever follows belongs to no line.
    const char* end = begin + size;
    if (const void* nul = size ? std::memchr(begin, '\0', size) : nullptr)
        end = static_cast<const char*>(nul);

    WorkingLines result;
    // The next CR and LF are looked up lazily, so each byte is searched once by each memchr.
    const char* nextCr = nullptr;
    const char* nextLf = nullptr;
    const char* lineStart = begin;
    result.m_lines.reserve(size / 48 + 1);
    while (lineStart < end) {
        if (nextCr < lineStart) {
            const void* found = std::memchr(lineStart, '\r', end - lineStart);
            nextCr = found ? static_cast<const char*>(found) : end;
        }
        if (nextLf < lineStart) {
            const void* found = std::memchr(lineStart, '\n', end - lineStart);
            nextLf = found ? static_cast<const char*>(found) : end;
        }
        const char* lineEnd = std::min(nextCr, nextLf);
        const std::size_t length = std::min<std::size_t>(lineEnd - lineStart, MaxLineLength);
        result.m_lines.push_back({static_cast<std::uint32_t>(lineStart - begin), static_cast<std::uint32_t>(length)});
        if (lineEnd == end)
            break;  // The last piece had no break after it.
        // CR LF is one break; a lone CR or a lone LF is one too.
        lineStart = lineEnd + ((*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') ? 2 : 1);
    }
    // A break at the very end leaves an empty last piece, which is no line; the loop never adds it.
    result.m_text = std::move(text);
    result.m_textSize = static_cast<std::size_t>(end - begin);
    return result;
}

std::string_view WorkingLines::reduceLine(std::size_t index, char decimalSeparator)
{
    Span& span = m_lines[index];
    const ReducedSpan reduced = ReduceRecordLineInPlace(textData() + span.offset, span.length, decimalSeparator);
    span.offset += static_cast<std::uint32_t>(reduced.offset);
    span.length = static_cast<std::uint32_t>(reduced.length);
    return line(index);
}

void WorkingLines::removeBlankLines()
{
    const auto isBlank = [this](const Span& span) {
        const char* text = textData() + span.offset;
        return std::all_of(text, text + span.length, [](char c) { return c == ' '; });
    };
    m_lines.truncate(static_cast<std::size_t>(std::remove_if(m_lines.begin(), m_lines.end(), isBlank) - m_lines.begin()));
}

ReducedSpan ReduceRecordLineInPlace(char* line, std::size_t length, char decimalSeparator)
{
    // Everything up to and including the first dollar sign goes, and the 20 characters after it;
    // a line without one loses its first 20 characters.
    const void* dollar = std::memchr(line, Dollar, length);
    const std::size_t dollarPosition = dollar ? static_cast<const char*>(dollar) - line + 1 : 0;
    const std::size_t dropped = dollarPosition + SkippedAfterDollar;
    if (dropped >= length)
        return {length, 0};

    char* const begin = line + dropped;
    char* const end = line + length;
    // Later dollar signs go, and full stops become the decimal separator, so "12.5 $" reads as 12.5.
    char* out = begin;
    for (char* in = begin; in != end; ++in) {
        const char c = *in;
        if (c == Dollar)
            continue;
        *out++ = c == '.' ? decimalSeparator : c;
    }
    // Bytes 0..32 are trimmed at both ends; bytes above 127, the no-break space among them, stay.
    const auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    char* first = begin;
    while (first != out && isTrimmed(*first))
        ++first;
    while (out != first && isTrimmed(out[-1]))
        --out;
    return {static_cast<std::size_t>(first - line), static_cast<std::size_t>(out - first)};
}

std::string ReduceRecordLine(std::string_view line, char decimalSeparator)
{
    std::string text(line);
    const ReducedSpan reduced = ReduceRecordLineInPlace(text.data(), text.size(), decimalSeparator);
    return text.substr(reduced.offset, reduced.length);
}

void ReadExactly(int fd, char* buffer, std::size_t expectedSize)
{
    std::size_t done = 0;
    while (done < expectedSize) {
        const ssize_t got = ::read(fd, buffer + done, expectedSize - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw StatisticsError(std::strerror(errno));
        }
        if (got == 0)
            throw StatisticsError("The file became shorter while it was being read");
        done += static_cast<std::size_t>(got);
    }
    char extra;
    ssize_t got;
    do
        got = ::read(fd, &extra, 1);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        throw StatisticsError(std::strerror(errno));
    if (got > 0)
        throw StatisticsError("The file became longer while it was being read");
}

WorkingLines LoadWorkingLines(const std::filesystem::path& file)
{
    // Non-blocking, so a pipe without a writer is refused below instead of hanging the program.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        throw StatisticsError(CannotOpenText(file, std::strerror(errno)));

    struct stat status { };
    if (::fstat(fd.get(), &status) != 0)
        throw StatisticsError(CannotOpenText(file, std::strerror(errno)));
    if (S_ISDIR(status.st_mode))
        throw StatisticsError(CannotOpenText(file, std::strerror(EISDIR)));
    // Devices and pipes have no size to check and may never end, like /dev/zero.
    if (!S_ISREG(status.st_mode))
        throw StatisticsError(CannotOpenText(file, "Not a regular file"));
    // Checked before reading, so a huge or sparse file fails at once instead of filling memory.
    if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > WorkingLines::CapacityBytes)
        throw StatisticsError("Text exceeds memo capacity");

    // Read straight into fresh memory: no clearing pass before, and each page is touched first by
    // the read that fills it.
    const auto size = static_cast<std::size_t>(status.st_size);
    HugePageBuffer text(size);
    try {
        ReadExactly(fd.get(), static_cast<char*>(text.data()), size);
    } catch (const StatisticsError& e) {
        throw StatisticsError(CannotOpenText(file, e.what()));
    }
    return WorkingLines::fromText(std::move(text), size);
}
