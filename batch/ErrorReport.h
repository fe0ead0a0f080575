#pragma once

#include <QString>

#include <exception>

// The program's title as the desktop knows it: the taskbar button and every error report's caption.
// It lacks the final letter of the window caption; users know the program by both names.
inline constexpr const char* ApplicationTitle = "Quellbrook Global Statistic";

// A failure's text as the program shows it. Failure texts carry file names, which are in the local
// 8-bit encoding.
QString FailureText(const std::exception& failure);

// The error report's text: a full stop is added when the text ends in a character above it.
QString ErrorReportText(const QString& failureText);
