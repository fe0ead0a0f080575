/*
 * Reads the default locale's separators afresh on each call.
 */
#include "batch/RegionalSettings.h"

#include "batch/DisplayText.h"

#include <QLocale>

#include <string>

RegionalSeparators ReadRegionalSeparators()
{
    const QLocale locale;
    const std::string separator = ToWindows1251(locale.decimalPoint());
    RegionalSeparators separators;
    // A separator that converts to several bytes, or to '?', becomes '.'.
    separators.decimal = separator.size() == 1 && separator[0] != '?' ? separator[0] : '.';
    const QString group = locale.groupSeparator();
    // Only the grouping's first UTF-16 unit is kept.
    separators.chart = {QChar::fromLatin1(separators.decimal), group.isEmpty() ? QChar(u' ') : group.front()};
    return separators;
}
