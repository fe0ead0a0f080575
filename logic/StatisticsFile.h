#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

// A statistics file opened for reading its bytes. Opening refuses what cannot be read as a regular
// file, and a file larger than the line store holds, before anything is read. Every failure is a
// StatisticsError whose text the user is shown: "Cannot open file "<full path>". <reason>", or
// "Text exceeds memo capacity". Other programs may go on reading the file while it is open.
class StatisticsFile {
public:
    explicit StatisticsFile(const std::filesystem::path& file);
    ~StatisticsFile();
    StatisticsFile(const StatisticsFile&) = delete;
    StatisticsFile& operator=(const StatisticsFile&) = delete;

    // The size the file had when it was opened.
    std::size_t size() const { return m_size; }
    // Which file it is: another file given the same name (a save by rename) has another.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const Identity&) const = default;
    };
    Identity identity() const { return m_identity; }
    // Reads `count` bytes from `offset` into `buffer`. Safe to call from several threads at once.
    void readAt(char* buffer, std::size_t count, std::size_t offset) const;
    // Whether the file holds more than size() bytes now: a writer is appending to it. The load then
    // reads the file as it stood when opened, and leaves out an unfinished last line, which its
    // writer was in the middle of. A file that became shorter fails in readAt() instead.
    bool grewSinceOpened() const;

private:
    std::filesystem::path m_file;
    int m_fd = -1;
    std::size_t m_size = 0;
    Identity m_identity;
};
