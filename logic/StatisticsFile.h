#pragma once

#include <cstddef>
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
    // Reads `count` bytes from `offset` into `buffer`. Safe to call from several threads at once.
    void readAt(char* buffer, std::size_t count, std::size_t offset) const;
    // Checks that the file holds nothing beyond size(): a file that grew while it was read is
    // refused rather than loaded in part.
    void checkNothingAfter() const;

private:
    std::filesystem::path m_file;
    int m_fd = -1;
    std::size_t m_size = 0;
};
