#pragma once

#include "logic/StatisticsError.h"
#include "memory/HugePageArray.h"
#include "memory/HugePageBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The lines of the last statistics file loaded, as 8-bit Windows-1251 bytes, indexed from 0.
// All lines share one contiguous buffer; each line is an offset and a length into it. The text and
// the line index live in huge pages where the kernel offers them (see HugePageBuffer).
class WorkingLines {
public:
    // A longer line keeps its first MaxLineLength bytes; the rest is lost.
    static constexpr std::size_t MaxLineLength = 4096;
    // The largest text the line store holds: 2 GiB less one byte. Every offset then fits 32 bits
    // and the line count always fits the 32-bit day count, since a text of N bytes has at most N
    // lines.
    static constexpr std::size_t CapacityBytes = 0x7FFFFFFF;
    // Throws StatisticsError with "Text exceeds memo capacity" when a text of `bytes` is larger
    // than CapacityBytes.
    static void checkCapacity(std::uintmax_t bytes);
    // How many lines to make room for ahead in a text of `bytes`: a statistics line is rarely
    // shorter than this, and the room is address space only until lines are written into it.
    static std::size_t expectedLineCount(std::size_t bytes) { return bytes / 48 + 1; }

    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };

    WorkingLines() = default;
    // Lines that lie in `text`'s first `textSize` bytes, each span within them.
    WorkingLines(HugePageBuffer text, std::size_t textSize, HugePageArray<Span> lines)
        : m_text(std::move(text))
        , m_textSize(textSize)
        , m_lines(std::move(lines))
    {
    }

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
    // The bytes from the start of line `from` to the end of line `to - 1`, 0 when from >= to (and
    // to <= count()). The lines lie in the one text in their order, each after the line before it,
    // as the text was split: so this is at least the lengths of those lines together.
    std::size_t textBytes(std::size_t from, std::size_t to) const
    {
        if (from >= to)
            return 0;
        const Span& last = m_lines[to - 1];
        return std::size_t(last.offset) + last.length - m_lines[from].offset;
    }

    // The whole text the lines lie in.
    std::string_view text() const { return {textData(), m_textSize}; }

private:
    char* textData() const { return static_cast<char*>(m_text.data()); }

    HugePageBuffer m_text;
    std::size_t m_textSize = 0;
    HugePageArray<Span> m_lines;
};
