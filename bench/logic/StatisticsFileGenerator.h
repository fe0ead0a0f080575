#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Makes up realistic statistics files for timing the load: Windows-1251 lines ending in CR LF,
// each a date, a few Russian words, the first dollar sign, a field of exactly 20 characters and
// then the figure (whole or with a fractional part after a full stop). About 1 % of the lines
// hold a word where the figure should be and about 1 % are blank. The same seed gives the same
// bytes on every machine: only integer arithmetic of our own decides what is written.
class StatisticsFileGenerator {
public:
    static constexpr std::uint64_t DefaultSeed = 20260312;
    // The record rule drops the dollar sign and exactly this many characters after it.
    static constexpr std::size_t FieldLength = 20;

    explicit StatisticsFileGenerator(std::uint64_t seed = DefaultSeed);

    // Appends the next line, with its CR LF.
    void appendLine(std::string& out);
    std::string generate(std::size_t lineCount);

private:
    std::uint64_t next();
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }
    void appendDate(std::string& out);
    void appendFigure(std::string& out);

    std::uint64_t m_state;
    int m_day = 1;
    int m_month = 1;
    int m_year = 2020;
    std::vector<std::string> m_phrases;
    std::vector<std::string> m_fields;
    std::vector<std::string> m_words;
};

// Writes `lineCount` generated lines to `file`, through a temporary file renamed at the end, so an
// interrupted run never leaves a partial file under the final name. Throws std::runtime_error.
void writeStatisticsFile(const std::filesystem::path& file, std::size_t lineCount,
    std::uint64_t seed = StatisticsFileGenerator::DefaultSeed);
