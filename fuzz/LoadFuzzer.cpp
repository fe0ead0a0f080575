// The whole load, from the bytes of a file to the three summary texts, under both separators: the
// bytes are fed as a file through a memfd and loaded as the program loads a file, and one input in
// eight also on two threads in chunks of a few bytes.
// Each step is checked against the rule it follows, written out again here in the plainest way,
// line by line: the split into working lines, the record rule, the figures (against the slow
// reader), the removal of blank lines, the running total, the day count and the texts.
#include "fuzz/FuzzCheck.h"
#include "fuzz/SlowFigureReader.h"
#include "logic/EarningsSummary.h"
#include "logic/Figures.h"
#include "tests/support/ReferenceLoad.h"
#include "logic/StatisticsLoad.h"
#include "logic/Windows1251.h"
#include "logic/WorkingLines.h"

#include <algorithm>
#include <cfloat>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The lines of a text, one piece between breaks at a time.
std::vector<std::string_view> SplitPlainly(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        lines.push_back(text.substr(0, std::min(end, WorkingLines::MaxLineLength)));
        std::size_t next = end + 1;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++next;
        text.remove_prefix(std::min(next, text.size()));
    }
    return lines;
}

// The record rule, step by step, as RecordRule.h states it: full stops become the decimal separator.
std::string ReducePlainly(std::string_view line, char decimalSeparator)
{
    const std::size_t dollar = line.find('$');
    const std::size_t dropped = (dollar == std::string_view::npos ? 0 : dollar + 1) + 20;
    line.remove_prefix(std::min(dropped, line.size()));
    std::string kept;
    kept.reserve(line.size());
    for (const char c : line) {
        if (c != '$')
            kept += c == '.' ? decimalSeparator : c;
    }
    const auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!kept.empty() && trimmed(kept.back()))
        kept.pop_back();
    std::size_t first = 0;
    while (first < kept.size() && trimmed(kept[first]))
        ++first;
    kept.erase(0, first);
    return kept;
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

struct LoadResult {
    ReducedFile reduced;
    std::optional<LoadOutcome> outcome;
    std::string error;
};

// The file the loads read: one memfd for the whole run, given each input's bytes in turn.
const std::string& FileHolding(std::string_view bytes)
{
    static const int fd = ::memfd_create("statistics", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::ftruncate(fd, 0) == 0);
    FUZZ_CHECK(::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
    return path;
}

// The whole load of the file, in chunks of `chunkBytes` (0: as the window and the command load it).
LoadResult Load(const std::string& file, char decimalSeparator, std::size_t chunkBytes)
{
    LoadResult result;
    result.reduced = LoadReducedFile(file, decimalSeparator, chunkBytes);
    try {
        result.outcome = FinishLoad(result.reduced.lines, result.reduced.figures, decimalSeparator);
    } catch (const StatisticsError& e) {
        result.error = e.what();
    }
    return result;
}

// A money text is its prefix, the value with 15 significant digits, and " $"; read back, the
// number is the value to that precision.
void CheckMoneyText(const std::string& text, const std::string& prefix, long double value, char decimalSeparator)
{
    FUZZ_CHECK(text.starts_with(prefix) && text.ends_with(" $"));
    const std::string_view number = std::string_view(text).substr(prefix.size(), text.size() - prefix.size() - 2);
    const std::optional<long double> read = SlowReadExtended(number, decimalSeparator);
    FUZZ_CHECK(read.has_value());
    FUZZ_CHECK(std::fabs(*read - value) <= 0.51e-14L * std::fabs(value) + 1e-320L);
}

// What the load of a text gives under one separator, by the plain line-by-line rule.
struct PlainLoad {
    char decimalSeparator;
    std::vector<std::string> kept;
    std::vector<std::optional<double>> figures;
    double runningTotal = 0;
};

PlainLoad LoadPlainly(const std::vector<std::string_view>& lines, char decimalSeparator)
{
    PlainLoad plain{decimalSeparator, {}, {}, 0};
    plain.kept.reserve(lines.size());
    plain.figures.reserve(lines.size());
    std::size_t figures = 0;
    for (const std::string_view line : lines) {
        std::string figureText = ReducePlainly(line, decimalSeparator);
        FUZZ_CHECK(figureText == ReduceRecordLine(line, decimalSeparator));
        const std::optional<double> figure = SlowReadFigure(figureText, decimalSeparator);
        if (figure) {
            ++figures;
            plain.runningTotal = AddFigure(plain.runningTotal, *figure);
        }
        if (!IsBlank(figureText)) {
            plain.kept.push_back(std::move(figureText));
            plain.figures.push_back(figure);
        }
    }
    FUZZ_CHECK(std::isfinite(plain.runningTotal));
    FUZZ_CHECK(figures > 0 || plain.runningTotal == 0);
    return plain;
}

void CheckLoad(const PlainLoad& plain, const LoadResult& load)
{
    const char decimalSeparator = plain.decimalSeparator;
    const std::vector<std::string>& kept = plain.kept;
    FUZZ_CHECK(load.reduced.lines.count() == kept.size());
    FUZZ_CHECK(load.reduced.figures.size() == kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        FUZZ_CHECK(load.reduced.lines.line(i) == kept[i]);
        FUZZ_CHECK(load.reduced.figure(i) == plain.figures[i]);
    }

    if (kept.empty()) {
        // Only a non-empty line can hold a figure, so no days means a total of 0.
        FUZZ_CHECK(!load.outcome);
        FUZZ_CHECK(load.error == "Invalid floating point operation");
        return;
    }
    FUZZ_CHECK(load.outcome && load.error.empty());
    const double runningTotal = plain.runningTotal;
    const EarningsSummary& summary = load.outcome->summary;
    FUZZ_CHECK(summary.Days == static_cast<std::int32_t>(kept.size()));
    FUZZ_CHECK(std::bit_cast<std::uint64_t>(summary.Total) == std::bit_cast<std::uint64_t>(runningTotal));
    const SummaryLines& texts = load.outcome->texts;
    static const std::string daysPrefix = Utf8ToWindows1251("Всего дней ");
    FUZZ_CHECK(texts.days == daysPrefix + std::to_string(kept.size()));
    static const std::string totalPrefix = Utf8ToWindows1251("Всего заработано ");
    CheckMoneyText(texts.total, totalPrefix, runningTotal, decimalSeparator);
    static const std::string averagePrefix = Utf8ToWindows1251("Средний заработок ");
    CheckMoneyText(texts.average, averagePrefix, static_cast<long double>(runningTotal) / kept.size(),
                   decimalSeparator);
}

// The summary alone, read in windows of `windowBytes`, gives what the whole load's closing step
// gave, or the same error.
void CheckSummaryAlone(const std::string& file, const LoadResult& load, char decimalSeparator, std::size_t windowBytes,
                       std::size_t chunkBytes)
{
    std::optional<SummaryLines> texts;
    std::string error;
    try {
        texts = SummariseStatisticsFile(file, decimalSeparator, std::nullopt, std::nullopt, windowBytes, chunkBytes).texts;
    } catch (const StatisticsError& e) {
        error = e.what();
    }
    FUZZ_CHECK(error == load.error);
    FUZZ_CHECK(texts.has_value() == load.outcome.has_value());
    if (texts) {
        FUZZ_CHECK(texts->average == load.outcome->texts.average);
        FUZZ_CHECK(texts->total == load.outcome->texts.total);
        FUZZ_CHECK(texts->days == load.outcome->texts.days);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string& file = FileHolding(bytes);
    const std::vector<std::string_view> lines = SplitPlainly(bytes);
    const PlainLoad plain[] = {LoadPlainly(lines, ','), LoadPlainly(lines, '.')};
    // The load as the window and the command run it: a small file takes the small-file path.
    // The summary alone reads it in windows of 1 to 64 bytes (from the first byte) more than a 16th
    // of the text, which end inside lines, CR LF pairs and long lines, in at most 16 reads.
    const std::size_t windowBytes = 1 + (size == 0 ? 0 : data[0] % 64) + size / 16;
    for (const PlainLoad& expected : plain) {
        const LoadResult load = Load(file, expected.decimalSeparator, 0);
        CheckLoad(expected, load);
        CheckSummaryAlone(file, load, expected.decimalSeparator, windowBytes, 0);
    }
    // One input in 32 (its bytes' sum a multiple of 32) also loads the text on two threads, in
    // chunks of 1 to 8 bytes (from the last byte) more than a 64th of the text, which part it inside
    // lines, inside CR LF pairs and around NULs; under the separator that the last byte picks. The
    // threads' start and end cost several times the rest of the input's checks. A sum, not one
    // byte: the inputs that take this path reach code the others do not, so they fill the corpus,
    // and their mutations would keep a choosing byte and take the slow path nearly every time.
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += data[i];
    if (sum % 32 == 0) {
        const std::uint8_t last = size == 0 ? 0 : data[size - 1];
        const PlainLoad& expected = plain[last >> 3 & 1];
        const std::size_t chunkBytes = 1 + last % 8 + size / 64;
        const LoadResult load = Load(file, expected.decimalSeparator, chunkBytes);
        CheckLoad(expected, load);
        CheckSummaryAlone(file, load, expected.decimalSeparator, 64 + windowBytes, chunkBytes);
    }
    return 0;
}
