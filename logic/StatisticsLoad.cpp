#include "logic/StatisticsLoad.h"

#include "logic/DayOfLine.h"
#include "logic/Figures.h"
#include "logic/LineBreaks.h"
#include "logic/RecordRule.h"
#include "logic/StatisticsFile.h"
#include "memory/LargeSizes.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// One piece of the text, read and reduced by one thread: the bytes [readFrom, readTo) and the lines
// that start in [linesFrom, linesTo).
struct Chunk {
    std::size_t readFrom = 0;
    std::size_t readTo = 0;
    const char* firstNul = nullptr;
    const char* linesFrom = nullptr;
    const char* linesTo = nullptr;
    HugePageArray<WorkingLines::Span> spans;
    HugePageArray<double> figures;
    HugePageArray<DayNumber> days;
    std::exception_ptr failure;
};

std::size_t ProcessorCount()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

// Runs work(chunk) for every chunk, on up to one thread per processor, the calling one among them,
// then rethrows the failure of the first chunk that failed. Fewer threads when no more can be had.
template<typename Piece, typename Work>
void ForEachChunk(std::vector<Piece>& chunks, Work&& work)
{
    std::atomic<std::size_t> next = 0;
    const auto worker = [&] {
        for (std::size_t index; (index = next++) < chunks.size();) {
            try {
                work(chunks[index]);
            } catch (...) {
                chunks[index].failure = std::current_exception();
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        // One chunk asks no processor count: the count is read from the system on every call.
        const std::size_t helperCount = chunks.size() > 1 ? std::min(ProcessorCount(), chunks.size()) - 1 : 0;
        helpers.reserve(helperCount);
        for (std::size_t i = 0; i < helperCount; ++i) {
            try {
                helpers.emplace_back(worker);
            } catch (const std::system_error&) {
                break;
            }
        }
        worker();
    }
    for (const Piece& chunk : chunks) {
        if (chunk.failure)
            std::rethrow_exception(chunk.failure);
    }
}

// Keeps every line: the load of a whole file, which looks at no line's day.
struct EveryLine {
    bool operator()(std::string_view) const { return true; }
};

// Keeps the lines whose day lies in a range.
struct LinesWithin {
    DayRange days;
    bool operator()(std::string_view line) const
    {
        const std::optional<DayNumber> day = DayOfLine(line);
        return day && *day >= days.from && *day <= days.to;
    }
};

// A line reduced in place by the record rule, and its figure: NaN where its figure text is no number.
// A line the rule leaves empty has a span of length 0 and no figure read.
struct ReducedLine {
    ReducedSpan span;
    double figure = std::numeric_limits<double>::quiet_NaN();
};

ReducedLine ReduceLine(char* line, std::size_t length, char decimalSeparator)
{
    ReducedLine reduced{ReduceRecordLineInPlace(line, length, decimalSeparator)};
    if (reduced.span.length != 0) {
        if (const std::optional<double> figure
            = ReadFigure(std::string_view(line + reduced.span.offset, reduced.span.length), decimalSeparator))
            reduced.figure = *figure;
    }
    return reduced;
}

// Reduces the lines of `chunk` that `keep` keeps in place by the record rule; unless a line is left
// empty, appends its span and its figure (NaN for none) to the chunk's arrays, and where `days` asks,
// its day, read before the record rule drops it.
template<typename KeepLine>
void ReduceLines(char* text, Chunk& chunk, char decimalSeparator, LineDays days, const KeepLine& keep)
{
    // The arrays grow on this thread's own stack: had they grown inside the chunks, side by side
    // with the next chunk's, the cores would take their shared cache lines from each other on
    // every line.
    HugePageArray<WorkingLines::Span> spans;
    HugePageArray<double> figures;
    HugePageArray<DayNumber> lineDays;
    spans.reserve(WorkingLines::expectedLineCount(static_cast<std::size_t>(chunk.linesTo - chunk.linesFrom)));
    figures.reserve(spans.capacity());
    if (days == LineDays::Read)
        lineDays.reserve(spans.capacity());
    SplitLines(chunk.linesFrom, chunk.linesTo, [&](const char* start, std::size_t length) {
        if (!keep(std::string_view(start, length)))
            return;
        const DayNumber day = days == LineDays::Read ? DayOfLine(std::string_view(start, length)).value_or(NoDay) : NoDay;
        const auto offset = static_cast<std::size_t>(start - text);
        const ReducedLine reduced = ReduceLine(text + offset, length, decimalSeparator);
        if (reduced.span.length == 0)
            return;
        spans.push_back({static_cast<std::uint32_t>(offset + reduced.span.offset),
                         static_cast<std::uint32_t>(reduced.span.length)});
        figures.push_back(reduced.figure);
        if (days == LineDays::Read)
            lineDays.push_back(day);
    });
    chunk.spans = std::move(spans);
    chunk.figures = std::move(figures);
    chunk.days = std::move(lineDays);
}

// The chunks of a text of `size` bytes: `chunkBytes` each, the last one the rest. Where `chunkBytes`
// is 0, one chunk per processor, and one chunk under ThreadedLoadChunkBytes.
std::vector<Chunk> ChunksOf(std::size_t size, std::size_t chunkBytes)
{
    if (chunkBytes == 0)
        chunkBytes = size <= ThreadedLoadChunkBytes ? ThreadedLoadChunkBytes
                                                    : std::max(ThreadedLoadChunkBytes, size / ProcessorCount() + 1);
    std::vector<Chunk> chunks(std::max<std::size_t>(1, (size + chunkBytes - 1) / chunkBytes));
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        chunks[i].readFrom = std::min(size, i * chunkBytes);
        chunks[i].readTo = std::min(size, chunks[i].readFrom + chunkBytes);
    }
    return chunks;
}

// Shares the lines of the text read into `chunks` out among them, and returns where the text ends:
// at its first NUL, else at `limit`. A chunk takes the lines that start from the first line start
// after its first byte on, up to where the next chunk's lines start.
const char* ShareOutLines(const char* text, std::vector<Chunk>& chunks, const char* limit)
{
    const char* end = limit;
    for (const Chunk& chunk : chunks) {
        if (chunk.firstNul != text + chunk.readTo) {
            end = std::min(end, chunk.firstNul);
            break;
        }
    }
    chunks.front().linesFrom = text;
    for (std::size_t i = 1; i < chunks.size(); ++i) {
        const char* const previous = chunks[i - 1].linesFrom;
        const char* const from = text + std::min<std::size_t>(chunks[i].readFrom, end - text);
        // A line longer than a chunk may start before this chunk and end after it; the search for
        // the next line start then starts where the last one ended.
        chunks[i].linesFrom = previous > from ? previous : LineStartAfter(from, end);
        chunks[i - 1].linesTo = chunks[i].linesFrom;
    }
    chunks.back().linesTo = end;
    return end;
}

// The first chunk's arrays become the whole file's; the others' are appended in order.
ReducedFile JoinChunks(HugePageBuffer text, std::size_t textSize, std::vector<Chunk>& chunks, LineDays days)
{
    std::size_t count = 0;
    for (const Chunk& chunk : chunks)
        count += chunk.figures.size();
    ReducedFile result;
    HugePageArray<WorkingLines::Span> spans = std::move(chunks.front().spans);
    result.figures = std::move(chunks.front().figures);
    result.days = std::move(chunks.front().days);
    const bool withDays = days == LineDays::Read;
    spans.reserve(count);
    result.figures.reserve(count);
    if (withDays)
        result.days.reserve(count);
    for (std::size_t i = 1; i < chunks.size(); ++i) {
        spans.append(chunks[i].spans.data(), chunks[i].spans.size());
        result.figures.append(chunks[i].figures.data(), chunks[i].figures.size());
        if (withDays)
            result.days.append(chunks[i].days.data(), chunks[i].days.size());
    }
    result.lines = WorkingLines(std::move(text), textSize, std::move(spans));
    return result;
}

// The file's text as one reading took it, cut into chunks: up to `limit`.
struct ReadText {
    HugePageBuffer buffer;
    std::vector<Chunk> chunks;
    std::size_t limit = 0;
};

ReadText ReadChunks(const StatisticsFile::Version& version, std::size_t chunkBytes)
{
    // Each chunk's bytes are read by the thread that reads them first, so the kernel clears the
    // fresh pages on every core.
    ReadText read{HugePageBuffer(version.size()), ChunksOf(version.size(), chunkBytes), version.size()};
    char* const text = static_cast<char*>(read.buffer.data());
    ForEachChunk(read.chunks, [&](Chunk& chunk) {
        version.readAt(text + chunk.readFrom, chunk.readTo - chunk.readFrom, chunk.readFrom);
        chunk.firstNul = TextEnd(text + chunk.readFrom, text + chunk.readTo);
    });
    // A file that a writer is appending to is read as it stood when opened, but for the line the
    // writer was in the middle of. A NUL ends the text before that line anyway.
    const bool nulInText = std::any_of(read.chunks.begin(), read.chunks.end(),
                                       [&](const Chunk& chunk) { return chunk.firstNul != text + chunk.readTo; });
    if (!nulInText && version.grew())
        read.limit = static_cast<std::size_t>(AfterLastLineBreak(text, text + version.size()) - text);
    return read;
}

template<typename KeepLine>
ReducedFile ReduceReadText(ReadText read, char decimalSeparator, LineDays days, const KeepLine& keep)
{
    char* const text = static_cast<char*>(read.buffer.data());
    const char* const end = ShareOutLines(text, read.chunks, text + read.limit);
    ForEachChunk(read.chunks, [&](Chunk& chunk) { ReduceLines(text, chunk, decimalSeparator, days, keep); });
    return JoinChunks(std::move(read.buffer), static_cast<std::size_t>(end - text), read.chunks, days);
}

// The lines are reduced once the reading has been found to be of one version of the file.
template<typename KeepLine>
ReducedFile LoadKeptLines(const StatisticsFile& file, char decimalSeparator, std::size_t chunkBytes, LineDays days,
                          const KeepLine& keep)
{
    ReadText read = file.read([&](const StatisticsFile::Version& version) { return ReadChunks(version, chunkBytes); });
    return ReduceReadText(std::move(read), decimalSeparator, days, keep);
}

}  // namespace

ReducedFile LoadReducedFile(const std::filesystem::path& path, char decimalSeparator, std::size_t chunkBytes,
                            LineDays days)
{
    return LoadKeptLines(StatisticsFile(path), decimalSeparator, chunkBytes, days, EveryLine{});
}

ReducedFile LoadReducedFile(const StatisticsFile& file, char decimalSeparator, std::size_t chunkBytes, LineDays days)
{
    return LoadKeptLines(file, decimalSeparator, chunkBytes, days, EveryLine{});
}

ReducedFile LoadReducedFile(const StatisticsFile::Version& version, char decimalSeparator, std::size_t chunkBytes,
                            LineDays days)
{
    return ReduceReadText(ReadChunks(version, chunkBytes), decimalSeparator, days, EveryLine{});
}

ReducedFile LoadReducedFileWithin(const std::filesystem::path& path, DayRange days, char decimalSeparator,
                                  std::size_t chunkBytes)
{
    return LoadKeptLines(StatisticsFile(path), decimalSeparator, chunkBytes, LineDays::Skip, LinesWithin{days});
}

ReducedFile ReduceText(HugePageBuffer text, std::size_t size, char decimalSeparator, LineDays days)
{
    char* const bytes = static_cast<char*>(text.data());
    std::vector<Chunk> chunks(1);
    chunks[0].readTo = size;
    chunks[0].firstNul = TextEnd(bytes, bytes + size);
    const char* const end = ShareOutLines(bytes, chunks, bytes + size);
    ReduceLines(bytes, chunks[0], decimalSeparator, days, EveryLine{});
    return JoinChunks(std::move(text), static_cast<std::size_t>(end - bytes), chunks, days);
}

LoadOutcome FinishLoad(const WorkingLines& lines, std::span<const double> figures, char decimalSeparator)
{
    const EarningsSummary summary = Summarise(AddFigures(0, figures), lines);
    return {summary, SummaryTexts(summary, decimalSeparator)};
}

namespace {

// Takes the lines of a text handed over in windows, one after the other, and calls onLine(start,
// length) for each as SplitLines() does for the whole text: a line may span windows (its first
// MaxLineLength bytes are gathered), and a CR that ends a window waits for the next window's first
// byte, which may be its LF. A piece of a text cut into chunks begins as ShareOutLines() begins
// it, after the first line break (`skipFirstPiece`), and takes the lines that start at or before
// `lastLineStart`, as far past its own bytes as the last of them runs.
template<typename OnLine>
class WindowedLines {
public:
    WindowedLines(OnLine& onLine, bool skipFirstPiece, std::size_t lastLineStart)
        : m_onLine(onLine)
        , m_skipping(skipFirstPiece)
        , m_lastLineStart(lastLineStart)
    {
    }

    // Takes the text [from, to), which starts at byte `offset`; false once a line starts after
    // the last line start this piece takes.
    bool take(char* from, char* to, std::size_t offset)
    {
        char* p = from;
        if (m_pendingCr && p != to) {
            m_pendingCr = false;
            p += *p == '\n';
        }
        LineBreakFinder breaks(to);
        while (p != to) {
            if (!m_inLine && !m_skipping && offset + static_cast<std::size_t>(p - from) > m_lastLineStart)
                return false;
            char* const lineEnd = const_cast<char*>(breaks.next(p));
            if (lineEnd == to) {
                if (!m_skipping) {
                    gather(p, lineEnd);
                    m_inLine = true;
                }
                return true;
            }
            if (m_skipping) {
                m_skipping = false;
            } else if (m_inLine) {
                gather(p, lineEnd);
                m_onLine(m_head.data(), m_head.size());
                m_head.clear();
                m_inLine = false;
            } else {
                m_onLine(p, std::min<std::size_t>(lineEnd - p, WorkingLines::MaxLineLength));
            }
            if (*lineEnd == '\r' && lineEnd + 1 == to) {
                m_pendingCr = true;
                return true;
            }
            p = const_cast<char*>(breaks.after(lineEnd));
        }
        return true;
    }

    // Whether the text so far ends in a piece that no break has ended yet.
    bool inLine() const { return m_inLine; }

    // The text has ended: its last piece, which no break ended, is a line.
    void end()
    {
        if (m_inLine)
            m_onLine(m_head.data(), m_head.size());
        m_inLine = false;
        m_head.clear();
    }

private:
    void gather(const char* from, const char* to)
    {
        const std::size_t room = WorkingLines::MaxLineLength - m_head.size();
        m_head.append(from, std::min<std::size_t>(static_cast<std::size_t>(to - from), room));
    }

    OnLine& m_onLine;
    std::string m_head;
    bool m_skipping;
    std::size_t m_lastLineStart;
    bool m_inLine = false;
    bool m_pendingCr = false;
};

// One piece of a file summarised in windows: the bytes from `readFrom` on, the lines that start up
// to `lastLineStart`; the count of its lines with a figure text, and their figures: added up from 0
// for the first piece, kept for the others, which are added after the pieces before them.
struct SummaryPiece {
    std::size_t readFrom = 0;
    std::size_t lastLineStart = 0;
    bool endedAtNul = false;
    std::size_t lines = 0;
    std::size_t atOrAboveGoal = 0;
    double total = 0;
    HugePageArray<double> figures;
    std::exception_ptr failure;
};

template<typename KeepLine>
void SummarisePiece(const StatisticsFile::Version& version, SummaryPiece& piece, bool first, std::size_t windowBytes,
                    char decimalSeparator, std::optional<double> goal, const KeepLine& keep)
{
    constexpr std::size_t Batch = 512;
    double batch[Batch];
    std::size_t batched = 0;
    const auto flush = [&] {
        if (first)
            piece.total = AddFigures(piece.total, std::span<const double>(batch, batched));
        else
            piece.figures.append(batch, batched);
        batched = 0;
    };
    auto onLine = [&](char* start, std::size_t length) {
        if (!keep(std::string_view(start, length)))
            return;
        const ReducedLine reduced = ReduceLine(start, length, decimalSeparator);
        if (reduced.span.length == 0)
            return;
        ++piece.lines;
        if (std::isnan(reduced.figure))
            return;
        if (goal && reduced.figure >= *goal)
            ++piece.atOrAboveGoal;
        batch[batched++] = reduced.figure;
        if (batched == Batch)
            flush();
    };
    WindowedLines<decltype(onLine)> lines(onLine, !first, piece.lastLineStart);

    const std::size_t window = std::max<std::size_t>(1, std::min(windowBytes, version.size() - piece.readFrom));
    const std::unique_ptr<char[]> buffer(new char[window]);
    bool atLimit = false;
    for (std::size_t offset = piece.readFrom; offset < version.size() && !piece.endedAtNul && !atLimit;) {
        const std::size_t size = std::min(window, version.size() - offset);
        version.readAt(buffer.get(), size, offset);
        char* const end = const_cast<char*>(TextEnd(buffer.get(), buffer.get() + size));
        // A window may reach past the piece's last line: a NUL there ends a later piece's text.
        atLimit = !lines.take(buffer.get(), end, offset);
        piece.endedAtNul = !atLimit && end != buffer.get() + size;
        offset += size;
    }
    // A file that a writer is appending to is read as it stood when opened, but for the line the
    // writer was in the middle of. A NUL ends the text before that line anyway.
    if (!lines.inLine() || piece.endedAtNul || !version.grew())
        lines.end();
    flush();
}

// The pieces of a file summarised in windows, where one reading of it took them.
template<typename KeepLine>
std::vector<SummaryPiece> SummarisePieces(const StatisticsFile::Version& version, char decimalSeparator,
                                          std::optional<double> goal, std::size_t windowBytes, std::size_t chunkBytes,
                                          const KeepLine& keep)
{
    const std::vector<Chunk> chunks = ChunksOf(version.size(), chunkBytes);
    std::vector<SummaryPiece> pieces(chunks.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        pieces[i].readFrom = chunks[i].readFrom;
        pieces[i].lastLineStart = i + 1 < chunks.size() ? chunks[i + 1].readFrom : version.size();
    }
    ForEachChunk(pieces, [&](SummaryPiece& piece) {
        SummarisePiece(version, piece, &piece == &pieces.front(), windowBytes, decimalSeparator, goal, keep);
    });
    return pieces;
}

template<typename KeepLine>
LoadOutcome SummariseKeptLines(const StatisticsFile& file, char decimalSeparator, std::optional<double> goal,
                               std::size_t windowBytes, std::size_t chunkBytes, const KeepLine& keep)
{
    const std::vector<SummaryPiece> pieces = file.read([&](const StatisticsFile::Version& version) {
        return SummarisePieces(version, decimalSeparator, goal, windowBytes, chunkBytes, keep);
    });
    double total = pieces.front().total;
    std::size_t lines = pieces.front().lines;
    std::size_t atOrAboveGoal = pieces.front().atOrAboveGoal;
    for (std::size_t i = 1; i < pieces.size() && !pieces[i - 1].endedAtNul; ++i) {
        total = AddFigures(total, std::span<const double>(pieces[i].figures.data(), pieces[i].figures.size()));
        lines += pieces[i].lines;
        atOrAboveGoal += pieces[i].atOrAboveGoal;
    }
    const EarningsSummary summary = Summarise(total, lines);
    return {summary, SummaryTexts(summary, decimalSeparator), atOrAboveGoal};
}

}  // namespace

LoadOutcome SummariseStatisticsFile(const std::filesystem::path& path, char decimalSeparator,
                                    std::optional<DayRange> days, std::optional<double> goal, std::size_t windowBytes,
                                    std::size_t chunkBytes)
{
    return SummariseStatisticsFile(StatisticsFile(path), decimalSeparator, days, goal, windowBytes, chunkBytes);
}

LoadOutcome SummariseStatisticsFile(const StatisticsFile& file, char decimalSeparator, std::optional<DayRange> days,
                                    std::optional<double> goal, std::size_t windowBytes, std::size_t chunkBytes)
{
    if (days)
        return SummariseKeptLines(file, decimalSeparator, goal, windowBytes, chunkBytes, LinesWithin{*days});
    return SummariseKeptLines(file, decimalSeparator, goal, windowBytes, chunkBytes, EveryLine{});
}
