/*
 * Generates statistics lines from a SplitMix64 state. appendLine draws a line kind, then writes
 * the current date (which advances a day each time), a phrase, " $", one of the fixed-width
 * fields, and either a word or a figure from appendFigure; every line ends in CR LF. The
 * constructor converts the word lists to Windows-1251 once and checks each field's length.
 * writeStatisticsFile feeds appendLine in chunks of 65536 lines into a ".partial" file, which it
 * renames to the target only after every write and the close have succeeded.
 */
#include "bench/logic/StatisticsFileGenerator.h"

#include "logic/Windows1251.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

std::vector<std::string> toWindows1251(std::initializer_list<std::string_view> texts)
{
    std::vector<std::string> result;
    for (std::string_view text : texts)
        result.push_back(Utf8ToWindows1251(text));
    return result;
}

void appendTwoDigits(std::string& out, unsigned value)
{
    // Only the last two digits are kept: 7 gives "07" and 26 gives "26", while a value above 99
    // would lose its leading digits.
    out.push_back(static_cast<char>('0' + value / 10 % 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

int daysInMonth(int month, int year)
{
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 is a leap year; 2100 would not be, but the year never passes 2099.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month is 1-based, so Days[month - 1] holds its length; only February depends on the year.
    return month == 2 && leap ? 29 : Days[month - 1];
}

}

StatisticsFileGenerator::StatisticsFileGenerator(std::uint64_t seed)
    : m_state(seed)
    , m_phrases(toWindows1251({"Заработок за день", "Доход", "Выручка магазина", "Оплата заказов",
          "Итог смены", "Продажи", "Чаевые и премия", "Работа по договору"}))
    , m_fields(toWindows1251({" USD, итог за сутки:", " (в долларах США) = ", " долларов, без НДС: "}))
    , m_words(toWindows1251({"выходной", "нет данных", "болел", "отпуск", "уточнить"}))
{
    for (const std::string& field : m_fields) {
        // Windows-1251 spends one byte per Cyrillic letter, so size() here counts characters as
        // written to the file.
        if (field.size() != FieldLength)
            throw std::logic_error("A field after the dollar sign must be exactly 20 characters");
    }
}

// SplitMix64: small, fast and the same everywhere, unlike the standard distributions.
std::uint64_t StatisticsFileGenerator::next()
{
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void StatisticsFileGenerator::appendDate(std::string& out)
{
    appendTwoDigits(out, static_cast<unsigned>(m_day));
    out.push_back('.');
    appendTwoDigits(out, static_cast<unsigned>(m_month));
    out.push_back('.');
    // The year is written as two two-digit halves, e.g. 2026 as "20" then "26".
    appendTwoDigits(out, static_cast<unsigned>(m_year / 100));
    appendTwoDigits(out, static_cast<unsigned>(m_year % 100));

    // One day per dated line; after 2099 the calendar starts again, so every date has 10 characters.
    if (++m_day > daysInMonth(m_month, m_year)) {
        m_day = 1;
        if (++m_month > 12) {
            m_month = 1;
            // Wrapping to 2020 keeps the year at four digits; the 2020 restart matches the initial
            // m_year.
            m_year = m_year == 2099 ? 2020 : m_year + 1;
        }
    }
}

void StatisticsFileGenerator::appendFigure(std::string& out)
{
    // Mostly between 10 and 410 dollars a day, with a few big days up to 5000.
    const std::uint64_t cents = below(50) == 0 ? 1000 + below(499001) : 1000 + below(40001);
    char digits[24];
    // Kinds 0 and 1 write whole dollars, kind 2 one decimal digit and 3 to 9 two, so 12345 cents
    // gives "123", "123.4" or "123.45".
    const std::uint64_t kind = below(10);
    int length = 0;
    if (kind < 2)
        length = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(cents / 100));
    else if (kind < 3)
        length = std::snprintf(digits, sizeof digits, "%llu.%llu", static_cast<unsigned long long>(cents / 100),
            static_cast<unsigned long long>(cents / 10 % 10));
    else
        length = std::snprintf(digits, sizeof digits, "%llu.%02llu", static_cast<unsigned long long>(cents / 100),
            static_cast<unsigned long long>(cents % 100));
    out.append(digits, static_cast<std::size_t>(length));
}

void StatisticsFileGenerator::appendLine(std::string& out)
{
    // Kind 0 (one draw in 100) leaves the line blank, kind 1 writes a word where the figure goes
    // and every other kind writes a figure.
    const std::uint64_t kind = below(100);
    if (kind != 0) {
        appendDate(out);
        out.push_back(' ');
        out += m_phrases[below(m_phrases.size())];
        out += " $";
        out += m_fields[below(m_fields.size())];
        out.push_back(' ');
        if (kind == 1)
            out += m_words[below(m_words.size())];
        else
            appendFigure(out);
    }
    out += "\r\n";
}

std::string StatisticsFileGenerator::generate(std::size_t lineCount)
{
    std::string text;
    // The reservation guesses about 64 bytes a line; a longer text still just grows.
    text.reserve(lineCount * 64);
    for (std::size_t i = 0; i < lineCount; ++i)
        appendLine(text);
    return text;
}

void writeStatisticsFile(const std::filesystem::path& file, std::size_t lineCount, std::uint64_t seed)
{
    const std::filesystem::path partial = file.string() + ".partial";
    std::FILE* stream = std::fopen(partial.c_str(), "wb");
    if (!stream)
        throw std::runtime_error("Cannot create " + partial.string() + ": " + std::strerror(errno));

    StatisticsFileGenerator generator(seed);
    std::string chunk;
    int error = 0;
    // The loop stops at the first failed write, keeping the errno taken right after it.
    for (std::size_t written = 0; written < lineCount && error == 0;) {
        chunk.clear();
        for (std::size_t i = 0; i < 65536 && written < lineCount; ++i, ++written)
            generator.appendLine(chunk);
        if (std::fwrite(chunk.data(), 1, chunk.size(), stream) != chunk.size())
            error = errno;
    }
    // fclose can still fail while writing out buffered data; its errno is used only when no
    // earlier write failed.
    if (std::fclose(stream) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        // The partial file is removed on failure, so neither a broken file nor a stale ".partial"
        // is left behind.
        std::remove(partial.c_str());
        throw std::runtime_error("Cannot write " + partial.string() + ": " + std::strerror(error));
    }
    // Reached only after every write and the close succeeded, so the final name only ever holds a
    // complete file; rename throws std::filesystem::filesystem_error on failure.
    std::filesystem::rename(partial, file);
}
