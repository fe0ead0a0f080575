#pragma once

#include "logic/StatisticsError.h"
#include "memory/HugePageArray.h"
#include "memory/HugePageBuffer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct ReducedFile;

// The lines of the last statistics file loaded, as 8-bit Windows-1251 bytes, indexed from 0.
// All lines share one contiguous buffer; each line is an offset and a length into it. Reducing a
// line to its figure text only ever shortens it, so it happens in place. The text and the line
// index live in huge pages where the kernel offers them (see HugePageBuffer).
class WorkingLines {
public:
    // A longer line keeps its first MaxLineLength bytes; the rest is lost.
    static constexpr std::size_t MaxLineLength = 4096;
    // The largest text the line store holds: 2 GiB less one byte. Every offset then fits 32 bits
    // and the line count always fits the 32-bit day count, since a text of N bytes has at most N
    // lines. A larger text is refused with "Text exceeds memo capacity".
    static constexpr std::size_t CapacityBytes = 0x7FFFFFFF;

    WorkingLines() = default;

    // Splits a text into lines: CR LF, a lone CR and a lone LF each end a line, the text ends at
    // its first NUL, and an empty last piece is dropped. Throws StatisticsError when the text is
    // larger than CapacityBytes.
    static WorkingLines fromText(std::string_view text);
    // The same, for a text already held in `text`'s first `size` bytes, which the lines keep.
    static WorkingLines fromText(HugePageBuffer text, std::size_t size);

    std::size_t count() const { return m_lines.size(); }
    bool empty() const { return m_lines.empty(); }
    std::string_view line(std::size_t index) const
    {
        const Span& span = m_lines[index];
        return {textData() + span.offset, span.length};
    }

    // The whole text the lines lie in, reduced lines included.
    std::string_view text() const { return {textData(), m_textSize}; }

    // Replaces line `index` by its figure text (the record rule) and returns that text.
    std::string_view reduceLine(std::size_t index, char decimalSeparator);
    // Deletes every blank line (empty, or spaces only) and keeps the others in order.
    void removeBlankLines();

private:
    friend ReducedFile LoadReducedFile(const std::filesystem::path& file, char decimalSeparator,
                                       std::size_t twoThreadsFrom);
    static ReducedFile loadReduced(const std::filesystem::path& file, char decimalSeparator, std::size_t twoThreadsFrom);

    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };
    char* textData() const { return static_cast<char*>(m_text.data()); }

    HugePageBuffer m_text;
    std::size_t m_textSize = 0;
    // Set when the lines are known to hold no blank line (a whole load leaves none out), so that
    // removing them has nothing to look for.
    bool m_withoutBlankLines = false;
    HugePageArray<Span> m_lines;
};

// Reads a whole file and splits it into working lines. Throws StatisticsError with
// "Cannot open file "<full path>". <reason>" when the file cannot be read as a regular file
// (missing, a directory, no permission, a device or pipe, changed while being read), and with
// "Text exceeds memo capacity" when it is larger than the line store holds. Never blocks on a
// pipe and never reads more than the file's size said.
WorkingLines LoadWorkingLines(const std::filesystem::path& file);

// A whole file's working lines with the record rule applied to every line and the blank lines left
// out (after the record rule a line is blank exactly when it is empty), and every line's figure
// read once, in the lines' order. A figure is NaN where the line's figure text is no number:
// ReadFigure never gives NaN, so nothing else reads as that.
struct ReducedFile {
    WorkingLines lines;
    HugePageArray<double> figures;
    // The figures of the first `summedCount` lines added up, in order, from a running total of 0
    // (AddFigure()) while they were read; the rest are left to the caller.
    double firstTotal = 0;
    std::size_t summedCount = 0;

    std::optional<double> figure(std::size_t index) const
    {
        const double value = figures[index];
        return std::isnan(value) ? std::nullopt : std::optional<double>(value);
    }
};

// A text of at least this many bytes is loaded by LoadReducedFile() on two threads. Whole process,
// summarise-file, one thread against two: 14.7 against 17.4 ms at 5 MB, 23.0 against 21.6 ms at
// 21 MB (within the noise), 58 against 42 ms at 53 MB. Below about this size a second thread's
// start, its own arrays and the merge cost about what it saves.
constexpr std::size_t TwoThreadLoadBytes = std::size_t(16) << 20;

// Reads a file like LoadWorkingLines() (the same errors), then applies the record rule to every
// line and reads its figure, as the load's line steps would one line at a time. A text of at least
// `twoThreadsFrom` bytes is read, split and reduced in two parts on two threads; the result is the
// same byte for byte. A failure on either thread reaches the caller, and nothing is returned.
ReducedFile LoadReducedFile(const std::filesystem::path& file, char decimalSeparator,
                            std::size_t twoThreadsFrom = TwoThreadLoadBytes);

// The record rule: everything up to and including the first dollar sign and the 20 characters
// after it is dropped (the first 20 characters when there is none), then every other dollar sign;
// every full stop becomes the decimal separator; bytes 0..32 are trimmed from both ends.
std::string ReduceRecordLine(std::string_view line, char decimalSeparator);

// The record rule on a line held in a writable buffer. Returns where the figure text now lies:
// an offset into `line` and a length. Only shortens; never reads outside the span.
struct ReducedSpan {
    std::size_t offset;
    std::size_t length;
};
ReducedSpan ReduceRecordLineInPlace(char* line, std::size_t length, char decimalSeparator);

// Declared for the tests: reads exactly `expectedSize` bytes from `fd` into `buffer`, then checks
// that the file holds nothing more. Throws StatisticsError (with the reason text only) when the
// file turned out shorter or longer than expected.
void ReadExactly(int fd, char* buffer, std::size_t expectedSize);
