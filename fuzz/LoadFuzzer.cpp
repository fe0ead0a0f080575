// The whole load, from the bytes of a file to the three summary texts, under both separators: the
// bytes are fed as a file through a memfd, loaded whole and in chunks of a few bytes.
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

#include <cfloat>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The lines of a text, one piece between breaks at a time.
std::vector<std::string> SplitPlainly(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    std::string piece;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(piece.substr(0, WorkingLines::MaxLineLength));
            piece.clear();
        } else {
            piece += text[i];
        }
    }
    if (!piece.empty())
        lines.push_back(piece.substr(0, WorkingLines::MaxLineLength));
    return lines;
}

// The record rule, step by step, as RecordRule.h states it: full stops become the decimal separator.
std::string ReducePlainly(std::string line, char decimalSeparator)
{
    const std::size_t dollar = line.find('$');
    const std::size_t dropped = (dollar == std::string::npos ? 0 : dollar + 1) + 20;
    line.erase(0, dropped);
    std::string kept;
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
    return kept.substr(first);
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

struct LoadResult {
    ReducedFile reduced;
    std::optional<LoadOutcome> outcome;
    std::string error;
};

// The whole load of `bytes` as a file, in chunks of `chunkBytes`.
LoadResult LoadFromBytes(std::string_view bytes, char decimalSeparator, std::size_t chunkBytes)
{
    const int fd = ::memfd_create("statistics", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    LoadResult result;
    result.reduced = LoadReducedFile("/proc/self/fd/" + std::to_string(fd), decimalSeparator, chunkBytes);
    ::close(fd);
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

void CheckLoad(std::string_view bytes, char decimalSeparator, std::size_t chunkBytes)
{
    const std::vector<std::string> original = SplitPlainly(bytes);
    const LoadResult load = LoadFromBytes(bytes, decimalSeparator, chunkBytes);

    std::vector<std::string> kept;
    std::size_t figures = 0;
    double runningTotal = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        const std::string figureText = ReducePlainly(original[i], decimalSeparator);
        FUZZ_CHECK(figureText == ReduceRecordLine(original[i], decimalSeparator));
        if (const std::optional<double> figure = SlowReadFigure(figureText, decimalSeparator)) {
            ++figures;
            runningTotal = AddFigure(runningTotal, *figure);
        }
        if (!IsBlank(figureText))
            kept.push_back(figureText);
    }

    FUZZ_CHECK(load.reduced.lines.count() == kept.size());
    FUZZ_CHECK(load.reduced.figures.size() == kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        FUZZ_CHECK(load.reduced.lines.line(i) == kept[i]);
        FUZZ_CHECK(load.reduced.figure(i) == SlowReadFigure(kept[i], decimalSeparator));
    }
    FUZZ_CHECK(std::isfinite(runningTotal));
    FUZZ_CHECK(figures > 0 || runningTotal == 0);

    if (kept.empty()) {
        // Only a non-empty line can hold a figure, so no days means a total of 0.
        FUZZ_CHECK(!load.outcome);
        FUZZ_CHECK(load.error == "Invalid floating point operation");
        return;
    }
    FUZZ_CHECK(load.outcome && load.error.empty());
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Chunks of 1 to 16 bytes part the text inside lines, inside CR LF pairs and around NULs.
    const std::size_t tinyChunk = 1 + (size == 0 ? 0 : data[size - 1] % 16);
    for (const std::size_t chunkBytes : {SIZE_MAX, tinyChunk}) {
        CheckLoad(bytes, ',', chunkBytes);
        CheckLoad(bytes, '.', chunkBytes);
    }
    return 0;
}
