/*
 * Writes a generated statistics file with the given number of lines to the given path; a bad
 * command line or a failed write prints to stderr and exits with status 1.
 */
#include "bench/logic/StatisticsFileGenerator.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <string_view>

// generate-statistics-file LINES FILE: writes a made-up statistics file of LINES lines.
int main(int argc, char** argv)
{
    std::size_t lineCount = 0;
    const std::string_view countText = argc == 3 ? argv[1] : "";
    const auto [end, error] = std::from_chars(countText.data(), countText.data() + countText.size(), lineCount);
    // The count must be all digits and fit in size_t. For "12x" parsing stops before the x, "-5"
    // and too-large values set an error, and a wrong argument count leaves the text empty.
    if (argc != 3 || countText.empty() || error != std::errc() || end != countText.data() + countText.size()) {
        std::fputs("usage: generate-statistics-file LINES FILE\n", stderr);
        return 1;
    }
    try {
        writeStatisticsFile(argv[2], lineCount);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
