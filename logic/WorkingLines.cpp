#include "logic/WorkingLines.h"

#include "logic/Figures.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <future>
#include <limits>
#include <system_error>
#include <thread>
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

// Finds line breaks from left to right in [begin, end). The next CR and the next LF are looked up
// lazily, so each byte is searched once by each memchr however short the lines.
class LineBreakFinder {
public:
    explicit LineBreakFinder(const char* end)
        : m_end(end)
    {
    }

    // The first CR or LF at or after `lineStart`, or the end when there is none.
    const char* next(const char* lineStart)
    {
        if (m_nextCr < lineStart)
            m_nextCr = find(lineStart, '\r');
        if (m_nextLf < lineStart)
            m_nextLf = find(lineStart, '\n');
        return std::min(m_nextCr, m_nextLf);
    }

    // Where the line after the break at `lineEnd` starts: CR LF is one break; a lone CR or a lone
    // LF is one too.
    const char* after(const char* lineEnd) const
    {
        return lineEnd + ((*lineEnd == '\r' && lineEnd + 1 < m_end && lineEnd[1] == '\n') ? 2 : 1);
    }

private:
    const char* find(const char* from, char byte) const
    {
        const void* found = std::memchr(from, byte, static_cast<std::size_t>(m_end - from));
        return found ? static_cast<const char*>(found) : m_end;
    }

    const char* m_end;
    const char* m_nextCr = nullptr;
    const char* m_nextLf = nullptr;
};

// Calls onLine(start, length) for every line that starts in [from, to), in order. `from` is where a
// line starts; `to` is the end of the text or where a line starts, so every line's break lies
// before it and nothing at or after it is read. CR LF, a lone CR and a lone LF each end a line; an
// empty piece at the end is no line; a line longer than MaxLineLength keeps its first bytes.
template<typename OnLine>
void SplitLines(const char* from, const char* to, OnLine&& onLine)
{
    LineBreakFinder breaks(to);
    const char* lineStart = from;
    while (lineStart < to) {
        const char* lineEnd = breaks.next(lineStart);
        onLine(lineStart, std::min<std::size_t>(lineEnd - lineStart, WorkingLines::MaxLineLength));
        if (lineEnd == to)
            break;  // The last piece had no break after it.
        lineStart = breaks.after(lineEnd);
    }
}

// Calls onLine(start, length) for every line that starts at or after `from` and whose break lies
// before `limit`, in order, reading nothing at or after `limit`; `from` is where a line starts.
// Returns where the first line not handled starts: a line whose break is the last byte before
// `limit` is left too, since a CR there may be the first half of a CR LF.
template<typename OnLine>
const char* SplitCompleteLines(const char* from, const char* limit, OnLine&& onLine)
{
    LineBreakFinder breaks(limit);
    const char* lineStart = from;
    while (lineStart < limit) {
        const char* lineEnd = breaks.next(lineStart);
        if (lineEnd + 1 >= limit)
            break;
        onLine(lineStart, std::min<std::size_t>(lineEnd - lineStart, WorkingLines::MaxLineLength));
        lineStart = breaks.after(lineEnd);
    }
    return lineStart;
}

// Where the text ends: at its first NUL, or at `end`.
const char* TextEnd(const char* begin, const char* end)
{
    const void* nul = begin < end ? std::memchr(begin, '\0', end - begin) : nullptr;
    return nul ? static_cast<const char*>(nul) : end;
}

// The first line start at or after `from` (`from` itself only when it follows a break), found
// without reading before `from`: right after an LF, after a CR LF, or after a CR without an LF.
// `end` when no line starts there.
const char* LineStartFrom(const char* from, const char* end)
{
    for (const char* p = from; p != end; ++p) {
        if (*p == '\n')
            return p + 1;
        if (*p == '\r')
            return p + 1 + (p + 1 != end && p[1] == '\n');
    }
    return end;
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

// Throws StatisticsError (the reason only) when the file holds anything at or after `size`.
void CheckNothingAfter(int fd, std::size_t size)
{
    char extra;
    ssize_t got;
    do
        got = ::pread(fd, &extra, 1, static_cast<off_t>(size));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        throw StatisticsError(std::strerror(errno));
    if (got > 0)
        throw StatisticsError("The file became longer while it was being read");
}

int OpenForReading(const std::filesystem::path& file)
{
    // Non-blocking, so a pipe without a writer is refused below instead of hanging the program.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw StatisticsError(CannotOpenText(file, std::strerror(errno)));
    return fd;
}

// The size of the opened statistics file `fd`, refusing what cannot be read as a regular file or is
// larger than the line store holds.
std::size_t RegularFileSize(int fd, const std::filesystem::path& file)
{
    struct stat status { };
    if (::fstat(fd, &status) != 0)
        throw StatisticsError(CannotOpenText(file, std::strerror(errno)));
    if (S_ISDIR(status.st_mode))
        throw StatisticsError(CannotOpenText(file, std::strerror(EISDIR)));
    // Devices and pipes have no size to check and may never end, like /dev/zero.
    if (!S_ISREG(status.st_mode))
        throw StatisticsError(CannotOpenText(file, "Not a regular file"));
    // Checked before reading, so a huge or sparse file fails at once instead of filling memory.
    if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > WorkingLines::CapacityBytes)
        throw StatisticsError("Text exceeds memo capacity");
    return static_cast<std::size_t>(status.st_size);
}

// What a whole load does with every line of `text`: reduces it in place by the record rule; unless
// that leaves it empty (blank: the record rule trims every space), appends its span to `spans` and
// its figure (NaN for none) to `figures`, and adds the figure to `*runningTotal` unless that is
// null. The sum's chain of dependent additions then runs alongside the reading of the next lines.
template<typename Spans>
auto LineReducer(char* text, char decimalSeparator, Spans& spans, HugePageArray<double>& figures,
                 double* runningTotal = nullptr)
{
    return [text, decimalSeparator, &spans, &figures, runningTotal](const char* start, std::size_t length) {
        const auto offset = static_cast<std::size_t>(start - text);
        const ReducedSpan reduced = ReduceRecordLineInPlace(text + offset, length, decimalSeparator);
        if (reduced.length == 0)
            return;
        const std::optional<double> figure
            = ReadFigure(std::string_view(text + offset + reduced.offset, reduced.length), decimalSeparator);
        spans.push_back({static_cast<std::uint32_t>(offset + reduced.offset), static_cast<std::uint32_t>(reduced.length)});
        figures.push_back(figure ? *figure : std::numeric_limits<double>::quiet_NaN());
        if (figure && runningTotal)
            *runningTotal = AddFigure(*runningTotal, *figure);
    };
}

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
    const char* const end = TextEnd(begin, begin + size);

    WorkingLines result;
    result.m_lines.reserve(size / 48 + 1);
    SplitLines(begin, end, [&](const char* start, std::size_t length) {
        result.m_lines.push_back({static_cast<std::uint32_t>(start - begin), static_cast<std::uint32_t>(length)});
    });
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
    // The record rule may leave a line empty.
    m_withoutBlankLines = false;
    return line(index);
}

void WorkingLines::removeBlankLines()
{
    if (m_withoutBlankLines)
        return;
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
    const FileDescriptor fd(OpenForReading(file));
    const std::size_t size = RegularFileSize(fd.get(), file);

    // Read straight into fresh memory: no clearing pass before, and each page is touched first by
    // the read that fills it.
    HugePageBuffer text(size);
    try {
        ReadExactly(fd.get(), static_cast<char*>(text.data()), size);
    } catch (const StatisticsError& e) {
        throw StatisticsError(CannotOpenText(file, e.what()));
    }
    return WorkingLines::fromText(std::move(text), size);
}

ReducedFile LoadReducedFile(const std::filesystem::path& file, char decimalSeparator, std::size_t twoThreadsFrom)
{
    return WorkingLines::loadReduced(file, decimalSeparator, twoThreadsFrom);
}

ReducedFile WorkingLines::loadReduced(const std::filesystem::path& file, char decimalSeparator, std::size_t twoThreadsFrom)
{
    const FileDescriptor fd(OpenForReading(file));
    const std::size_t size = RegularFileSize(fd.get(), file);
    const auto withFileName = [&](auto&& step) {
        try {
            step();
        } catch (const StatisticsError& e) {
            throw StatisticsError(CannotOpenText(file, e.what()));
        }
    };

    // Every array gets its room before anything is read; each thread then touches first the pages
    // it fills, so the kernel clears them on both cores.
    HugePageBuffer text(size);
    char* const begin = static_cast<char*>(text.data());
    ReducedFile result;
    result.lines.m_lines.reserve(size / 48 + 1);
    result.figures.reserve(size / 48 + 1);

    if (size < twoThreadsFrom) {
        withFileName([&] {
            ReadExactlyAt(fd.get(), begin, size, 0);
            CheckNothingAfter(fd.get(), size);
        });
        const char* const end = TextEnd(begin, begin + size);
        SplitLines(begin, end, LineReducer(begin, decimalSeparator, result.lines.m_lines, result.figures, &result.firstTotal));
        result.summedCount = result.figures.size();
        result.lines.m_text = std::move(text);
        result.lines.m_textSize = static_cast<std::size_t>(end - begin);
        result.lines.m_withoutBlankLines = true;
        return result;
    }

    // The second thread reads the second half, finds the first line that starts in it and hands
    // that place over, then reduces the lines from there on. This thread reads the first half and
    // reduces the lines before that place. Neither writes a byte the other reads: the line breaks
    // between the parts are never written.
    const std::size_t middle = size / 2;
    // The second thread's own arrays, on cache lines of their own: sharing one with the arrays this
    // thread appends to would have the two cores take it from each other on every line.
    struct alignas(64) SecondPart {
        HugePageArray<Span> spans;
        HugePageArray<double> figures;
        const char* end = nullptr;
    } second;
    // At least one huge page each: smaller arrays would come in 4 KiB pages, a fault each.
    const std::size_t secondRoom = std::max((size - middle) / 48 + 1, HugePageBuffer::HugePageBytes / sizeof(double));
    second.spans.reserve(secondRoom);
    second.figures.reserve(secondRoom);
    std::promise<const char*> secondStartPromise;
    std::future<const char*> secondStart = secondStartPromise.get_future();
    std::exception_ptr secondFailure;
    const auto secondPart = [&] {
        bool handedOver = false;
        try {
            withFileName([&] { ReadExactlyAt(fd.get(), begin + middle, size - middle, middle); });
            second.end = TextEnd(begin + middle, begin + size);
            const char* const start = LineStartFrom(begin + middle, second.end);
            secondStartPromise.set_value(start);
            handedOver = true;
            SplitLines(start, second.end, LineReducer(begin, decimalSeparator, second.spans, second.figures));
        } catch (...) {
            if (handedOver)
                secondFailure = std::current_exception();
            else
                secondStartPromise.set_exception(std::current_exception());
        }
    };
    const char* end = nullptr;
    {
        std::jthread secondThread;
        try {
            secondThread = std::jthread(secondPart);
        } catch (const std::system_error&) {
            // No second thread to be had: this one does both parts, one after the other.
            secondPart();
        }
        // On a failure here, `secondThread` is joined before anything it uses goes away.
        withFileName([&] { ReadExactlyAt(fd.get(), begin, middle, 0); });
        const char* const firstNul = TextEnd(begin, begin + middle);
        // A NUL in the first half ends the text there, and the second part's lines are none of it.
        const bool textEndsInFirstHalf = firstNul != begin + middle;
        const auto reduceLine
            = LineReducer(begin, decimalSeparator, result.lines.m_lines, result.figures, &result.firstTotal);
        // The lines that end well inside the first half need nothing from the second thread.
        const char* const rest = textEndsInFirstHalf ? begin : SplitCompleteLines(begin, begin + middle, reduceLine);
        const char* const secondBegins = secondStart.get();
        withFileName([&] { CheckNothingAfter(fd.get(), size); });
        SplitLines(rest, textEndsInFirstHalf ? firstNul : secondBegins, reduceLine);
        result.summedCount = result.figures.size();
        if (secondThread.joinable())
            secondThread.join();
        if (secondFailure)
            std::rethrow_exception(secondFailure);
        end = textEndsInFirstHalf ? firstNul : second.end;
        if (!textEndsInFirstHalf) {
            const std::size_t count = result.lines.m_lines.size() + second.spans.size();
            result.lines.m_lines.reserve(count);
            result.figures.reserve(count);
            result.lines.m_lines.append(second.spans.data(), second.spans.size());
            result.figures.append(second.figures.data(), second.figures.size());
        }
    }
    result.lines.m_text = std::move(text);
    result.lines.m_textSize = static_cast<std::size_t>(end - begin);
    result.lines.m_withoutBlankLines = true;
    return result;
}
