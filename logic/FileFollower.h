#pragma once

#include "logic/StatisticsFile.h"
#include "logic/StatisticsLoad.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Follows a statistics file while a writer adds days to its end, so that what has been taken in
// is always what a fresh load of the file as it stands gives: the same lines, points and texts.
// Only the new bytes are read; the lines taken so far are counted on from their running total.
// A line is taken once its line break has arrived; an unfinished last line waits until the file
// has been quiet for a while (the caller says when), and is then taken as a load takes it. A file
// that became shorter, that was written to without growing (a rewrite in place), or that another
// file took the name of is read again from the start; a missing or emptied file changes nothing
// until it has lines again. Every reading is of one version of the file (StatisticsFile::read()).
class FileFollower {
public:
    enum class Change {
        Nothing,    // Nothing the user would see.
        Appended,   // `lines` are the new lines, after those taken so far.
        ReadAgain,  // `lines` are the whole file, in place of those taken so far.
    };
    struct Update {
        Change change = Change::Nothing;
        ReducedFile lines;
        // The whole file's summary and its texts, as a fresh load of the file gives them.
        LoadOutcome outcome;
    };

    FileFollower(std::filesystem::path file, char decimalSeparator, const ReadingSystemCalls& calls = SystemReadingCalls());

    const std::filesystem::path& file() const { return m_file; }

    // Reads the whole file afresh, as a load does, and follows it from there: Change::ReadAgain.
    // Throws StatisticsError as the load does, keeping what was taken before.
    Update readAgain();

    // Looks at the file once and takes in what changed. `quiet` says the file has not changed for
    // the quiet period, so that an unfinished last line is taken. Throws StatisticsError for a
    // failure the user is to be told of (a file beyond the line store, or one that cannot be
    // read), keeping what was taken; a failure is not thrown again while the file stays as it was,
    // nor the same failure again until the file has been read since.
    Update poll(bool quiet);

    // How many bytes of the file have been read in all, for tests and benchmarks.
    std::uint64_t bytesRead() const { return m_bytesRead; }

private:
    // What the file was when a look at it failed, so that the failure is told once.
    struct Stamp {
        StatisticsFile::Identity identity;
        std::uint64_t size = 0;
        StatisticsFile::Times times;
        bool operator==(const Stamp&) const = default;
    };
    // What has been taken in of the file.
    struct Taken {
        StatisticsFile::Identity identity;
        // The bytes looked at: the file's size when it was last read, and its times then.
        std::uint64_t seen = 0;
        StatisticsFile::Times times;
        // The bytes after the last line break, up to `seen`: a line still being written.
        std::string tail;
        // Whether the tail has been taken as a line (a load or a quiet period took it).
        bool tailTaken = false;
        // Whether the last line break taken is a CR: an LF right after it belongs to it.
        bool afterCr = false;
        // Whether the text ended at a NUL: nothing after it counts.
        bool ended = false;
        // The last bytes before `seen`, compared when the file has grown, so that a file emptied
        // and written anew past its old size is read again.
        std::string lastBytes;
        double runningTotal = 0;
        std::size_t days = 0;
    };

    Update appendNewBytes(const Taken& before, bool quiet);
    Update takeTail(const Taken& before);
    LoadOutcome outcomeOf(const Taken& taken) const;

    std::filesystem::path m_file;
    char m_decimalSeparator;
    const ReadingSystemCalls& m_calls;
    std::optional<Taken> m_taken;
    // The file needs reading from the start when it next has bytes (it became shorter or empty).
    bool m_readAgainWhenFilled = false;
    std::optional<Stamp> m_failed;
    std::string m_failedText;
    std::uint64_t m_bytesRead = 0;
};
