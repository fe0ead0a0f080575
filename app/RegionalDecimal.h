#pragma once

#include <string_view>

// The decimal separator of the user's regional settings, read without Qt, exactly as the window
// reads it from Qt: the window shows QLocale's, and the command must print the same.
//
// The rule: the locale's name is the first of LC_ALL, LC_NUMERIC and LANG that is set and not
// empty, else "C". The name is read as Qt reads it, as tags cut at '_', '-', '.' or '@': a language
// of two or three letters (any case, old codes such as "deu" or "iw" included), then a script where
// the next tag is one ("Latn", case as written), then a territory (two letters, any case, or three
// digits); the codeset, the modifier and anything after are ignored. The separator is then Qt's
// CLDR data for that language, script and territory, not the C library's: a locale named but not
// installed has the same separator as when it is installed. A name that is no locale ("C", "POSIX",
// a language Qt does not know) has the full stop, as does a separator that Windows-1251, the code
// page of the program's texts, cannot hold (the Arabic decimal separator).

// The separator of the locale named `name`.
char DecimalSeparatorOfLocaleName(std::string_view name);

// The separator of this process's environment.
char RegionalDecimalSeparator();
