#pragma once
#include <QDateTime>
#include <QString>

// Date-time values are doubles counting days since 1899-12-30, with the time of day as the
// fraction. Durations are fractions of a day in the same form.
namespace DateTimeValue {
double FromDateTime(const QDateTime& dt);
QDateTime ToDateTime(double value);
// The date of a value (a time a hair below midnight counts as the next day), as a plain calendar
// date with no time zone involved.
QDate ToDate(double value);
// Whole days of a date (its value at midnight).
double FromDate(int year, int month, int day);
// Fraction of a day for a time of day; hours may exceed 23 (the result then exceeds 1).
double FromTime(int hours, int minutes, int seconds, int milliseconds = 0);
// Day number of a value: the date part, as the database's datevalue() gives it.
qint64 DayNumber(double value);
} // namespace DateTimeValue

// Start of a series as the program shows it: "dd.mm.yyyy - hh:nn", the digits of the stored
// wall-clock time whatever the local time zone; empty for the value 0.
QString SeriesDateText(double value);

// The date of a value as "dd.mm.yyyy" (a time a hair below midnight counts as the next day);
// empty when the value names no date.
QString DateText(double value);

// An elapsed time (fraction of a day) as "hh:mm:ss" with the hours not wrapped at 24:
// 1 day 2:03:04 reads "26:03:04".
QString ElapsedTimeText(double value);
