#pragma once
// The options of the commands that write or read CSV files: the separator and the decimal sign
// in place of the locale's.
#include "CliCommand.h"

#include "common/Csv.h"

inline constexpr CliOption kSeparatorOption =
    CliOption::Value("separator", "S", "the separator, one character (\\t for a tab) in place of the locale's");
inline constexpr CliOption kDecimalOption =
    CliOption::Value("decimal", "D", "the decimal sign, one character, in place of the locale's");

// The locale's CSV format with the options given; a separator or decimal sign that is no single
// character, or the two the same, is a usage error (ECliUsage).
TCsvFormat CsvFormatOption(const QCommandLineParser& args);
