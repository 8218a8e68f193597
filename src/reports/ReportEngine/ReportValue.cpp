/*
 * Converts report expression values between number, text and truth value, and prints numbers and
 * date-time values after pattern strings. ToBool falls back on ToNumber for a text that is neither
 * "true" nor "false", so a text that is no number throws EReportError there too. FormatFloat
 * rounds first and then reshapes the digit string: it drops optional trailing zeros, strips or
 * pads the integer part, and puts the sign back last. FormatDateTime reads its pattern in runs of
 * one letter, case ignored, and a flag set by an hour run turns a following "m" into minutes.
 */
#include "reports/ReportEngine/ReportValue.h"

#include "common/DateTimeValue.h"
#include "reports/ReportEngine/ReportError.h"

#include <cmath>

// Bool keeps 1 or 0 in `number`, so it converts the same way as Number. A text is trimmed first,
// and an empty or blank text gives 0.
double TReportValue::ToNumber() const {
    switch (kind) {
    case Null: return 0;
    case Number:
    case Bool: return number;
    case Text: {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        double v = t.toDouble(&ok);
        if (!ok)
            v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            throw EReportError(QStringLiteral("\"%1\" nem szám.").arg(text));
        return v;
    }
    }
    return 0;
}

QString TReportValue::ToText() const {
    switch (kind) {
    case Null: return QString();
    case Number: {
        // Whole values print without a decimal point through qint64, so 42.0 gives "42". The 1e15
        // bound keeps the cast within qint64. Any other value prints with 7 significant digits, so
        // 3.14159265 gives "3.141593".
        if (number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', 7);
    }
    case Bool: return number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Text: return text;
    }
    return QString();
}

bool TReportValue::ToBool() const {
    switch (kind) {
    case Null: return false;
    case Number:
    case Bool: return number != 0;
    case Text: {
        const QString t = text.trimmed();
        // "TRUE" and " false " match whatever their case. A blank text counts as false. " 2 " goes
        // to ToNumber and gives true, while "abc" throws EReportError.
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t.isEmpty())
            return false;
        return ToNumber() != 0;
    }
    }
    return false;
}

// Zeros in the integer part set its minimum number of digits, zeros in the fraction set the fixed
// decimals, and zeros plus '#' set the most decimals. For example, "#0.0##" gives minInt 1,
// fixedDecimals 1 and maxDecimals 3.
QString FormatFloat(const QString& pattern, double value) {
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPart = dot < 0 ? QString() : pattern.mid(dot + 1);
    const int minInt = static_cast<int>(intPart.count(QLatin1Char('0')));
    const int fixedDecimals = static_cast<int>(fracPart.count(QLatin1Char('0')));
    const int maxDecimals = fixedDecimals + static_cast<int>(fracPart.count(QLatin1Char('#')));

    // Halves round away from zero, as the layouts' format function does.
    const double scale = std::pow(10.0, maxDecimals);
    const double scaled = value * scale;
    // When the scaled value reaches 1e15 it is not rounded here, and QString::number rounds it to
    // maxDecimals instead.
    const double rounded = std::fabs(scaled) < 1e15 ? std::round(scaled) / scale : value;
    QString s = QString::number(rounded, 'f', maxDecimals);
    if (s.startsWith(QLatin1Char('-')) && s.mid(1).toDouble() == 0)
        s.remove(0, 1); // no "-0.00"
    // The sign is removed before trimming and padding so that those steps see digits only; it is
    // added back at the return.
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    if (maxDecimals > fixedDecimals) {
        // Optional decimals: drop trailing zeros down to the fixed ones.
        qsizetype keep = s.size();
        const qsizetype point = s.indexOf(QLatin1Char('.'));
        while (keep > point + 1 + fixedDecimals && s[keep - 1] == QLatin1Char('0'))
            --keep;
        if (keep == point + 1)
            --keep;
        s.truncate(keep);
    }
    qsizetype point = s.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = s.size();
    QString integer = s.left(point);
    if (integer == QLatin1String("0") && minInt == 0)
        integer.clear();
    // Pads on the left up to the count of zeros, so 7 with "000" gives "007".
    while (integer.size() < minInt)
        integer.prepend(QLatin1Char('0'));
    QString out = integer + s.mid(point);
    if (out.isEmpty())
        out = QStringLiteral("0");
    return negative ? QLatin1Char('-') + out : out;
}

QString FormatDateTime(const QString& pattern, double value) {
    // Days 1 to 9999 of the calendar; a value outside cannot be a date.
    if (!std::isfinite(value) || value < -693593 || value > 2958465)
        throw EReportError(QStringLiteral("\"%1\" nem dátum.").arg(value));
    const QDateTime dt = DateTimeValue::ToDateTime(value);
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Pads to two digits with zeros, so 5 gives "05".
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    QString out;
    bool afterHour = false;
    // Each pass handles one run of the same letter, case ignored. "yyyy" (run 4) prints the full
    // year, and "yy" or "yyy" prints its last two digits.
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c)
            ++run;
        // Quoted text is copied without its quotes up to the matching quote; a quote that is never
        // closed copies the rest of the pattern.
        if (pattern[i] == QLatin1Char('\'') || pattern[i] == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(pattern[i], i + 1);
            out += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (c == QLatin1Char('y')) {
            out += run >= 4 ? QString::number(d.year()) : two(d.year() % 100);
            afterHour = false;
        } else if (c == QLatin1Char('m')) {
            // Other characters leave afterHour unchanged, so in "hh:mm" the ':' keeps it set and
            // "mm" prints minutes, while in "dd.mm" it prints the month.
            const int v = afterHour ? t.minute() : d.month();
            out += run >= 2 ? two(v) : QString::number(v);
            afterHour = false;
        } else if (c == QLatin1Char('d')) {
            out += run >= 2 ? two(d.day()) : QString::number(d.day());
            afterHour = false;
        } else if (c == QLatin1Char('h')) {
            out += run >= 2 ? two(t.hour()) : QString::number(t.hour());
            afterHour = true;
        } else if (c == QLatin1Char('n')) {
            out += run >= 2 ? two(t.minute()) : QString::number(t.minute());
            afterHour = false;
        } else if (c == QLatin1Char('s')) {
            out += run >= 2 ? two(t.second()) : QString::number(t.second());
            afterHour = false;
        } else {
            // Characters that are no pattern letter are copied as they stand, keeping their case.
            out += pattern.mid(i, run);
        }
        i += run;
    }
    return out;
}
