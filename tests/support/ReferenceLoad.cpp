/*
 * Carries out the reference load with the program's own pieces. StatisticsFile opens and reads the
 * file, WorkingLines splits the text into lines, and ReduceRecordLineInPlace applies the record
 * rule. RemoveBlankLines then rebuilds the line table over a copy of the same text.
 */
#include "tests/support/ReferenceLoad.h"

#include "logic/LineBreaks.h"
#include "logic/RecordRule.h"
#include "logic/StatisticsFile.h"

#include <algorithm>
#include <cstring>

WorkingLines LoadWorkingLines(const std::filesystem::path& path)
{
    const StatisticsFile file(path);
    return file.read([](const StatisticsFile::Version& version) {
        HugePageBuffer text(version.size());
        char* const bytes = static_cast<char*>(text.data());
        version.readAt(bytes, version.size(), 0);
        std::size_t size = version.size();
        // When TextEnd finds nothing before the buffer's end and the version reports that it grew,
        // the text is cut to just after its last line break, so an unfinished last line is left
        // out.
        if (TextEnd(bytes, bytes + size) == bytes + size && version.grew())
            size = static_cast<std::size_t>(AfterLastLineBreak(bytes, bytes + size) - bytes);
        return WorkingLines::fromText(std::move(text), size);
    });
}

std::string ReduceRecordLine(std::string_view line, char decimalSeparator)
{
    std::string text(line);
    // The rule works on the copy and returns the kept part as an offset and length within it;
    // substr copies only that part.
    const ReducedSpan reduced = ReduceRecordLineInPlace(text.data(), text.size(), decimalSeparator);
    return text.substr(reduced.offset, reduced.length);
}

void RemoveBlankLines(WorkingLines& lines)
{
    const std::string_view text = lines.text();
    HugePageArray<WorkingLines::Span> kept;
    for (std::size_t i = 0; i < lines.count(); ++i) {
        const std::string_view line = lines.line(i);
        // An empty line also passes all_of, so it goes with the lines of spaces; a tab or any
        // other character keeps a line.
        if (std::all_of(line.begin(), line.end(), [](char c) { return c == ' '; }))
            continue;
        // Each span is an offset into the old text; the offsets stay valid because the copy below
        // holds the same bytes at the same places.
        kept.push_back({static_cast<std::uint32_t>(line.data() - text.data()), static_cast<std::uint32_t>(line.size())});
    }
    HugePageBuffer copy(text.size());
    // memcpy is skipped for an empty text, whose data pointer may be null.
    if (!text.empty())
        std::memcpy(copy.data(), text.data(), text.size());
    lines = WorkingLines(std::move(copy), text.size(), std::move(kept));
}
