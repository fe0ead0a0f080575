#pragma once

#include "chart/NumberText.h"

// The number separators of the user's regional settings (the default QLocale: LC_ALL, LC_NUMERIC or
// LANG unless the program sets another), as the whole program uses them.
struct RegionalSeparators {
    // The decimal separator of the statistics texts, in Windows-1251. A separator that code page
    // cannot hold falls back to the full stop, so numbers stay readable rather than turning into '?'.
    char decimal = '.';
    // The chart's separators: that same decimal separator and the regional grouping (a space when
    // the region groups with nothing).
    NumberSeparators chart;
};

RegionalSeparators ReadRegionalSeparators();
