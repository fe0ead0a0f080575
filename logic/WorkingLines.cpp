#include "logic/WorkingLines.h"

#include "logic/LineBreaks.h"
#include "logic/StatisticsError.h"
#include "logic/StatisticsFile.h"

#include <algorithm>
#include <cstring>

void WorkingLines::checkCapacity(std::uintmax_t bytes)
{
    if (bytes > CapacityBytes)
        throw StatisticsError("Text exceeds memo capacity");
}

WorkingLines WorkingLines::fromText(std::string_view text)
{
    checkCapacity(text.size());
    HugePageBuffer buffer(text.size());
    if (!text.empty())
        std::memcpy(buffer.data(), text.data(), text.size());
    return fromText(std::move(buffer), text.size());
}

WorkingLines WorkingLines::fromText(HugePageBuffer text, std::size_t size)
{
    checkCapacity(size);
    const char* const begin = static_cast<const char*>(text.data());
    // The text ends at its first NUL: whatever follows belongs to no line.
    const char* const end = TextEnd(begin, begin + size);

    HugePageArray<Span> lines;
    lines.reserve(expectedLineCount(size));
    SplitLines(begin, end, [&](const char* start, std::size_t length) {
        lines.push_back({static_cast<std::uint32_t>(start - begin), static_cast<std::uint32_t>(length)});
    });
    const auto textSize = static_cast<std::size_t>(end - begin);
    return WorkingLines(std::move(text), textSize, std::move(lines));
}

void WorkingLines::removeBlankLines()
{
    const auto isBlank = [this](const Span& span) {
        const char* text = textData() + span.offset;
        return std::all_of(text, text + span.length, [](char c) { return c == ' '; });
    };
    m_lines.truncate(static_cast<std::size_t>(std::remove_if(m_lines.begin(), m_lines.end(), isBlank) - m_lines.begin()));
}

WorkingLines LoadWorkingLines(const std::filesystem::path& path)
{
    const StatisticsFile file(path);
    // Read straight into fresh memory: no clearing pass before, and each page is touched first by
    // the read that fills it.
    HugePageBuffer text(file.size());
    file.readAt(static_cast<char*>(text.data()), file.size(), 0);
    file.checkNothingAfter();
    return WorkingLines::fromText(std::move(text), file.size());
}
