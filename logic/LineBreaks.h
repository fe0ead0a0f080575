#pragma once

#include "logic/WorkingLines.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Where the lines of a text start and end: CR LF, a lone CR and a lone LF each end a line, and the
// text ends at its first NUL.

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
// before it and nothing at or after it is read. An empty piece at the end is no line; a line longer
// than MaxLineLength keeps its first bytes.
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

// Where the text ends: at its first NUL, or at `end`.
inline const char* TextEnd(const char* begin, const char* end)
{
    const void* nul = begin < end ? std::memchr(begin, '\0', end - begin) : nullptr;
    return nul ? static_cast<const char*>(nul) : end;
}

// Where the last line break in [begin, end) ends: the end of the last whole line, `begin` when there
// is no break. A text read from a file that a writer is appending to ends here, so that the line
// the writer was in the middle of is left out; a CR that ends the text is a whole break, since a
// line ended by a lone CR and one ended by CR LF are the same line.
inline const char* AfterLastLineBreak(const char* begin, const char* end)
{
    for (const char* p = end; p != begin; --p) {
        if (p[-1] == '\n' || p[-1] == '\r')
            return p;
    }
    return begin;
}

// Where a line starts right after the first line break that begins at or after `from`; `end` when
// no break begins in [from, end). A CR LF is one break, also when `from` is its LF. Never `from`
// itself, even where a line does start there: no byte before `from` is read, so whether one ended
// just before it is not known.
inline const char* LineStartAfter(const char* from, const char* end)
{
    for (const char* p = from; p < end; ++p) {
        if (*p == '\n')
            return p + 1;
        if (*p == '\r')
            return p + 1 + (p + 1 != end && p[1] == '\n');
    }
    return end;
}
