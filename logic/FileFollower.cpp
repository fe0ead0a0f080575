#include "logic/FileFollower.h"

#include "logic/EarningsSummary.h"
#include "logic/Figures.h"
#include "logic/LineBreaks.h"
#include "logic/StatisticsError.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <sys/stat.h>

namespace {

// How many bytes before the end already read are compared when the file has grown.
constexpr std::size_t ComparedBytes = 16;

bool IsLineBreak(char byte)
{
    return byte == '\n' || byte == '\r';
}

// The text `bytes` in a buffer of its own, as the lines of a load keep their text.
ReducedFile ReduceBytes(std::string_view bytes, char decimalSeparator)
{
    HugePageBuffer text(bytes.size());
    if (!bytes.empty())
        std::memcpy(text.data(), bytes.data(), bytes.size());
    return ReduceText(std::move(text), bytes.size(), decimalSeparator, LineDays::Read);
}

std::string ReadBytes(const StatisticsFile::Version& version, std::uint64_t from, std::uint64_t to, std::uint64_t& counted)
{
    std::string bytes(static_cast<std::size_t>(to - from), '\0');
    version.readAt(bytes.data(), bytes.size(), static_cast<std::size_t>(from));
    counted += bytes.size();
    return bytes;
}

}  // namespace

FileFollower::FileFollower(std::filesystem::path file, char decimalSeparator, const ReadingSystemCalls& calls)
    : m_file(std::move(file))
    , m_decimalSeparator(decimalSeparator)
    , m_calls(calls)
{
}

FileFollower::Update FileFollower::readAgain()
{
    const StatisticsFile file(m_file, m_calls);
    // The load, and what the file holds after the load's text, are taken from one version of it.
    struct Reading {
        ReducedFile lines;
        Taken taken;
        std::uint64_t bytesRead = 0;
    };
    Reading reading = file.read([&](const StatisticsFile::Version& version) {
        Reading read;
        read.lines = LoadReducedFile(version, m_decimalSeparator, 0, LineDays::Read);
        read.bytesRead = version.size();
        Taken& taken = read.taken;
        taken.identity = file.identity();
        taken.times = version.times();
        taken.seen = version.size();
        const std::size_t textEnd = read.lines.lines.text().size();
        if (textEnd < version.size()) {
            char next = 0;
            version.readAt(&next, 1, textEnd);
            if (next == '\0')
                taken.ended = true;
            else
                taken.tail = ReadBytes(version, textEnd, version.size(), read.bytesRead);  // The line a writer is in the middle of.
        }
        const std::size_t compared = std::min<std::size_t>(ComparedBytes, version.size());
        taken.lastBytes = ReadBytes(version, version.size() - compared, version.size(), read.bytesRead);
        if (textEnd == version.size() && textEnd > 0 && !taken.ended) {
            const char last = taken.lastBytes.back();
            taken.tailTaken = !IsLineBreak(last);
            taken.afterCr = last == '\r';
        } else if (!taken.tail.empty() && textEnd > 0) {
            char last = 0;
            version.readAt(&last, 1, textEnd - 1);
            taken.afterCr = last == '\r';
        }
        return read;
    });
    Update update;
    update.change = Change::ReadAgain;
    update.lines = std::move(reading.lines);
    update.outcome = FinishLoad(update.lines.lines, update.lines.figures, m_decimalSeparator);
    m_bytesRead += reading.bytesRead;
    reading.taken.runningTotal = update.outcome.summary.Total;
    reading.taken.days = static_cast<std::size_t>(update.outcome.summary.Days);
    m_taken = std::move(reading.taken);
    m_readAgainWhenFilled = false;
    m_failed.reset();
    m_failedText.clear();
    return update;
}

FileFollower::Update FileFollower::poll(bool quiet)
{
    struct stat status { };
    if (::stat(m_file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        // Gone, perhaps for a moment (a save by rename, a rotation): picked up when it is back.
        m_readAgainWhenFilled = true;
        return {};
    }
    const Stamp stamp{{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
                      static_cast<std::uint64_t>(status.st_size),
                      {std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
                       std::int64_t(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec}};
    if (m_failed && *m_failed == stamp)
        return {};
    try {
        // An emptied file, as a rotation leaves it, waits for its new lines.
        if (stamp.size == 0) {
            m_readAgainWhenFilled = true;
            return {};
        }
        WorkingLines::checkCapacity(stamp.size);
        if (!m_taken || m_readAgainWhenFilled || stamp.identity != m_taken->identity || stamp.size < m_taken->seen)
            return readAgain();
        // Written to without growing: not an append, so the file is read again, as when it shrank.
        if (stamp.size == m_taken->seen && stamp.times != m_taken->times)
            return readAgain();
        if (m_taken->ended)
            return {};
        return stamp.size > m_taken->seen ? appendNewBytes(*m_taken, quiet) : (quiet ? takeTail(*m_taken) : Update{});
    } catch (const StatisticsError& failure) {
        // Told once: again only once the file has changed and fails otherwise, or after it has been
        // read since. A file that goes on growing past the line store is not reported every second.
        m_failed = stamp;
        if (m_failedText == failure.what())
            return {};
        m_failedText = failure.what();
        throw;
    }
}

FileFollower::Update FileFollower::takeTail(const Taken& before)
{
    if (before.tail.empty() || before.tailTaken)
        return {};
    Taken taken = before;
    Update update;
    update.lines = ReduceBytes(before.tail, m_decimalSeparator);
    taken.runningTotal = AddFigures(taken.runningTotal, update.lines.figures);
    taken.days += update.lines.lines.count();
    taken.tailTaken = true;
    update.outcome = outcomeOf(taken);
    update.change = update.lines.lines.empty() ? Change::Nothing : Change::Appended;
    m_taken = std::move(taken);
    return update;
}

FileFollower::Update FileFollower::appendNewBytes(const Taken& before, bool quiet)
{
    // A line taken before its end has grown: only a fresh load gives it whole.
    if (before.tailTaken)
        return readAgain();
    const StatisticsFile file(m_file, m_calls);
    if (file.identity() != before.identity)
        return readAgain();
    // The new bytes, and the last ones before them, from one version of the file.
    struct Reading {
        std::string bytes;
        std::uint64_t size = 0;
        StatisticsFile::Times times;
    };
    const std::uint64_t from = before.seen - before.lastBytes.size();
    const std::optional<Reading> reading = file.read([&](const StatisticsFile::Version& version) -> std::optional<Reading> {
        if (version.size() < before.seen)
            return std::nullopt;
        return Reading{ReadBytes(version, from, version.size(), m_bytesRead), version.size(), version.times()};
    });
    if (!reading || reading->bytes.compare(0, before.lastBytes.size(), before.lastBytes) != 0)
        return readAgain();
    const std::string& bytes = reading->bytes;

    Taken taken = before;
    taken.seen = reading->size;
    taken.times = reading->times;
    taken.lastBytes = bytes.substr(bytes.size() - std::min(ComparedBytes, bytes.size()));
    std::string text = std::move(taken.tail);
    std::string_view added = std::string_view(bytes).substr(before.lastBytes.size());
    if (text.empty() && before.afterCr && !added.empty() && added.front() == '\n')
        added.remove_prefix(1);
    text += added;
    taken.tail.clear();
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* const nul = TextEnd(begin, end);
    std::size_t whole;
    if (nul != end) {
        // The text ends here: the piece before the NUL is its last line.
        whole = static_cast<std::size_t>(nul - begin);
        taken.ended = true;
        taken.afterCr = false;
    } else {
        whole = static_cast<std::size_t>(AfterLastLineBreak(begin, end) - begin);
        taken.tail = text.substr(whole);
        if (whole > 0)
            taken.afterCr = text[whole - 1] == '\r';
        // A writer that ended without a line break and has been quiet since: its last line is due.
        if (quiet && whole < text.size()) {
            whole = text.size();
            taken.tailTaken = true;
        }
    }
    Update update;
    update.lines = ReduceBytes(std::string_view(text).substr(0, whole), m_decimalSeparator);
    taken.runningTotal = AddFigures(taken.runningTotal, update.lines.figures);
    taken.days += update.lines.lines.count();
    update.outcome = outcomeOf(taken);
    update.change = update.lines.lines.empty() ? Change::Nothing : Change::Appended;
    m_taken = std::move(taken);
    m_failedText.clear();
    return update;
}

LoadOutcome FileFollower::outcomeOf(const Taken& taken) const
{
    const EarningsSummary summary = Summarise(taken.runningTotal, taken.days);
    return {summary, SummaryTexts(summary, m_decimalSeparator)};
}
