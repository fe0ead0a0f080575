#pragma once

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

// The one place where the program's Windows-1251 texts (figure texts, summary texts) meet Qt's
// Unicode strings.
QString FromWindows1251(std::string_view bytes);
// Reuses `out`'s storage: the load converts one figure text per line.
void FromWindows1251(std::string_view bytes, QString& out);
// Characters the code page cannot hold become '?'.
std::string ToWindows1251(const QString& text);

// A file name from Qt (the dialog, a drop, the command line) as the logic opens it: in the local
// 8-bit encoding of file names.
std::filesystem::path LocalFilePath(const QString& file);
