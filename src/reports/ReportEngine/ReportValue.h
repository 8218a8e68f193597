#pragma once
#include <QDateTime>
#include <QString>

// A value of a report expression: nothing (a null field), a number, a text or a truth value.
struct TReportValue {
    enum Kind { Null, Number, Text, Bool };
    Kind kind = Null;
    double number = 0;
    QString text;

    static TReportValue FromNumber(double v) { return {Number, v, {}}; }
    static TReportValue FromText(const QString& t) { return {Text, 0, t}; }
    static TReportValue FromBool(bool b) { return {Bool, b ? 1.0 : 0.0, {}}; }

    // Null counts as 0 and as empty text. A text converts to a number when it reads as one
    // (a decimal comma is accepted); otherwise EReportError.
    double ToNumber() const;
    // Numbers print with up to 7 significant digits (the columns are single precision), truth
    // values as "True"/"False".
    QString ToText() const;
    bool ToBool() const;
};

// FormatFloat patterns: "0", "0.0", "0.00", "#0.0##" (zeros are fixed digits, '#' optional
// ones). The decimal separator is a point.
QString FormatFloat(const QString& pattern, double value);
// FormatDateTime patterns over a date-time value (days since 1899-12-30): yyyy, yy, m, mm, d,
// dd, h, hh, n, nn, s, ss, with "m"/"mm" right after an hour meaning minutes; text in quotes
// and every other character copied.
QString FormatDateTime(const QString& pattern, double value);
