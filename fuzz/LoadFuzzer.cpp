// The whole load, from the bytes of a file to the three summary texts, under both separators,
// through the load's own steps.
// Each step is checked against the rule it follows, written out again here in the plainest way:
// the split into working lines, the record rule, the figures (against the slow reader), the
// removal of blank lines, the day count and the texts.
#include "fuzz/FuzzCheck.h"
#include "fuzz/SlowFigureReader.h"
#include "logic/EarningsSummary.h"
#include "logic/StatisticsLoad.h"
#include "logic/Windows1251.h"
#include "logic/WorkingLines.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The record rule, step by step, as WorkingLines.h states it: full stops become the decimal separator.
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
    WorkingLines lines;
    double runningTotal = 0;
    std::optional<StatisticsLoad::Outcome> outcome;
    std::string error;
};

// The load's own steps, line by line as the window takes them, keeping every figure text.
LoadResult LoadFromBytes(std::string bytes, char decimalSeparator, std::vector<std::string>& figureTexts)
{
    LoadResult result;
    result.lines = WorkingLines::fromText(std::move(bytes));
    StatisticsLoad load(result.lines, decimalSeparator);
    for (std::size_t index = 0; index < load.lineCount(); ++index) {
        figureTexts.emplace_back(load.reduceLine(index));
        const std::optional<double> figure = load.readFigure(index);
        FUZZ_CHECK(figure == SlowReadFigure(figureTexts.back(), decimalSeparator));
        load.addLineToTotal(index);
    }
    result.runningTotal = load.runningTotal();
    try {
        result.outcome = load.finish();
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

void CheckLoad(std::string_view bytes, char decimalSeparator)
{
    const std::vector<std::string> original = SplitPlainly(bytes);
    std::vector<std::string> figureTexts;
    const LoadResult load = LoadFromBytes(std::string(bytes), decimalSeparator, figureTexts);

    FUZZ_CHECK(figureTexts.size() == original.size());
    std::vector<std::string> kept;
    std::size_t figures = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        FUZZ_CHECK(figureTexts[i] == ReducePlainly(original[i], decimalSeparator));
        FUZZ_CHECK(figureTexts[i] == ReduceRecordLine(original[i], decimalSeparator));
        figures += SlowReadFigure(figureTexts[i], decimalSeparator).has_value();
        if (!IsBlank(figureTexts[i]))
            kept.push_back(figureTexts[i]);
    }

    FUZZ_CHECK(load.lines.count() == kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        FUZZ_CHECK(load.lines.line(i) == kept[i]);
    FUZZ_CHECK(std::isfinite(load.runningTotal));
    FUZZ_CHECK(figures > 0 || load.runningTotal == 0);

    if (kept.empty()) {
        // Only a non-empty line can hold a figure, so no days means a total of 0.
        FUZZ_CHECK(!load.outcome);
        FUZZ_CHECK(load.error == "Invalid floating point operation");
        return;
    }
    FUZZ_CHECK(load.outcome && load.error.empty());
    const EarningsSummary& summary = load.outcome->summary;
    FUZZ_CHECK(summary.Days == static_cast<std::int32_t>(kept.size()));
    FUZZ_CHECK(summary.Total == load.runningTotal);
    const SummaryLines& texts = load.outcome->texts;
    static const std::string daysPrefix = Utf8ToWindows1251("Всего дней ");
    FUZZ_CHECK(texts.days == daysPrefix + std::to_string(kept.size()));
    static const std::string totalPrefix = Utf8ToWindows1251("Всего заработано ");
    CheckMoneyText(texts.total, totalPrefix, load.runningTotal, decimalSeparator);
    static const std::string averagePrefix = Utf8ToWindows1251("Средний заработок ");
    CheckMoneyText(texts.average, averagePrefix, static_cast<long double>(load.runningTotal) / kept.size(),
                   decimalSeparator);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckLoad(bytes, ',');
    CheckLoad(bytes, '.');
    return 0;
}
