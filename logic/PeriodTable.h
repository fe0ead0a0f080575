#pragma once

#include "logic/Periods.h"

#include <cstddef>
#include <string>

// The totals of periods as text: one home for the fields that `--totals`, its CSV and the window's
// table of totals show, so that they cannot say different things. Plain C++.

// The fields of one period: its plain label, its first and last calendar day as yyyy-mm-dd (empty
// for a weekday, which is no stretch of days), days, total, average, lowest and highest with their
// days, and the change to the period before in per cent with one decimal (empty where there is
// none), the numbers as the summary writes them.
struct PeriodFields {
    std::string label;
    std::string firstDay;
    std::string lastDay;
    std::string days;
    std::string total;
    std::string average;
    std::string lowest;
    std::string lowestDay;
    std::string highest;
    std::string highestDay;
    std::string change;
};

PeriodFields FieldsOf(const PeriodTotals& totals, std::size_t index, char decimalSeparator);

// The lines of --totals, each ended by a newline: label, first day, last day, days, total,
// average, lowest, highest and change, tab-separated, the numbers with `decimalSeparator`.
std::string TotalsLines(const PeriodTotals& totals, char decimalSeparator);
// The same as CSV (RFC 4180: a header row, lines ended by CR LF, a field quoted where it holds a
// comma, a quote or a line break), numbers with a full stop, and the days of the lowest and the
// highest figure beside them.
std::string TotalsCsv(const PeriodTotals& totals);
