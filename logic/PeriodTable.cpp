/*
 * Turns one period of PeriodTotals into the text fields of PeriodFields, then lays all periods out
 * in two ways: tab-separated lines with a chosen decimal separator, and CSV with a full stop and a
 * header row. FieldsOf() is the only place that formats numbers, days and the change, so
 * TotalsLines() and TotalsCsv() only pick which fields to join and how to quote them. Only the CSV
 * carries the days of the lowest and highest figure.
 */
#include "logic/PeriodTable.h"

#include "logic/NumberFormat.h"

#include <array>
#include <cmath>
#include <charconv>
#include <optional>
#include <system_error>

namespace {

std::string DayText(DayNumber day)
{
    return day == NoDay ? std::string() : IsoDayText(day);
}

// A change in per cent with one decimal, written the same in every locale but for the separator.
std::string ChangeText(std::optional<double> change, char decimalSeparator)
{
    if (!change || !std::isfinite(*change))
        return {};
    std::array<char, 512> digits;
    // Any finite double fits in fixed notation with one decimal here: at most 309 integer digits
    // plus sign, point and decimal.
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), *change, std::chars_format::fixed, 1);
    if (written.ec != std::errc())
        return {};
    std::string text(digits.data(), written.ptr);
    // A change too small to show is no fall.
    if (text == "-0.0")
        text = "0.0";
    // to_chars never groups digits, so only the point is swapped: 12.5 with ',' becomes "12,5".
    for (char& c : text) {
        if (c == '.')
            c = decimalSeparator;
    }
    return text;
}


// A CSV field, quoted where it needs to be.
std::string CsvField(const std::string& field)
{
    // Each quote is doubled inside surrounding quotes: a"b becomes "a""b".
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

PeriodFields FieldsOf(const PeriodTotals& totals, std::size_t index, char decimalSeparator)
{
    const PeriodTotal& period = totals.periods[index];
    const auto number = [decimalSeparator](std::optional<double> value) {
        return value ? FormatGeneral(*value, decimalSeparator) : std::string();
    };
    PeriodFields fields;
    fields.label = PlainLabel(period.period);
    // DaysOf() gives no range for a weekday, so its first and last day stay empty.
    if (period.period.kind != PeriodKind::Weekday) {
        const DayRange days = DaysOf(period.period);
        fields.firstDay = IsoDayText(days.from);
        fields.lastDay = IsoDayText(days.to);
    }
    fields.days = std::to_string(period.days);
    fields.total = FormatGeneral(period.total, decimalSeparator);
    fields.average = FormatGeneral(period.average, decimalSeparator);
    fields.lowest = number(period.lowest);
    // A period without figures leaves lowest, highest and both days empty together.
    fields.lowestDay = period.lowest ? DayText(period.lowestDay) : std::string();
    fields.highest = number(period.highest);
    fields.highestDay = period.highest ? DayText(period.highestDay) : std::string();
    // ChangeInPercent() gives nothing for weekdays, partial periods or an earlier total of 0, and
    // ChangeText() writes that as an empty field.
    fields.change = ChangeText(ChangeInPercent(totals, index), decimalSeparator);
    return fields;
}

std::string TotalsLines(const PeriodTotals& totals, char decimalSeparator)
{
    std::string out;
    for (std::size_t i = 0; i < totals.periods.size(); ++i) {
        const PeriodFields f = FieldsOf(totals, i, decimalSeparator);
        for (const std::string* field : {&f.label, &f.firstDay, &f.lastDay, &f.days, &f.total, &f.average, &f.lowest, &f.highest})
            out += *field + '\t';
        // The change ends the line in place of a final tab.
        out += f.change + '\n';
    }
    return out;
}

std::string TotalsCsv(const PeriodTotals& totals)
{
    std::string out = "period,first day,last day,days,total,average,lowest,lowest day,highest,highest day,change in %\r\n";
    for (std::size_t i = 0; i < totals.periods.size(); ++i) {
        // With a full stop as separator, numbers hold no comma and need no quotes.
        const PeriodFields f = FieldsOf(totals, i, '.');
        for (const std::string* field : {&f.label, &f.firstDay, &f.lastDay, &f.days, &f.total, &f.average, &f.lowest,
                                         &f.lowestDay, &f.highest, &f.highestDay})
            out += CsvField(*field) + ',';
        out += CsvField(f.change) + "\r\n";
    }
    return out;
}
