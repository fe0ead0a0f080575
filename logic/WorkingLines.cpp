/*
 * Builds a line store from text. The view overload checks the size and copies the text into a new
 * buffer, then passes it to the owning overload. That overload cuts the text at its first NUL,
 * splits it and records each line as a 32-bit offset and length into the kept buffer.
 */
#include "logic/WorkingLines.h"

#include "logic/LineBreaks.h"
#include "logic/StatisticsError.h"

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
    // An empty view may have a null data pointer, so the copy is skipped for it.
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
        // The casts cannot truncate, because the check above keeps every offset and length at or
        // below CapacityBytes.
        lines.push_back({static_cast<std::uint32_t>(start - begin), static_cast<std::uint32_t>(length)});
    });
    // This stops at the NUL, so text() leaves out whatever followed it.
    const auto textSize = static_cast<std::size_t>(end - begin);
    return WorkingLines(std::move(text), textSize, std::move(lines));
}
