#include "common/DateTimeValue.h"

#include <cmath>

namespace {
// A constant rather than a dynamically initialised object, so that values computed during the
// static initialisation of other files already see the right epoch (1899-12-30).
constexpr QDate kEpoch = QDate::fromJulianDay(2415019);
constexpr qint64 kMsPerDay = 86'400'000;

// Splits a value into whole days and milliseconds of the day, carrying a rounded-up last
// millisecond into the next day.
void Split(double value, qint64& days, qint64& ms) {
    days = static_cast<qint64>(std::floor(value));
    ms = std::llround((value - static_cast<double>(days)) * kMsPerDay);
    if (ms >= kMsPerDay) {
        ++days;
        ms -= kMsPerDay;
    }
}
} // namespace

namespace DateTimeValue {
double FromDate(int year, int month, int day) { return static_cast<double>(kEpoch.daysTo(QDate(year, month, day))); }

double FromTime(int hours, int minutes, int seconds, int milliseconds) {
    const qint64 ms = ((static_cast<qint64>(hours) * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
    return static_cast<double>(ms) / kMsPerDay;
}

double FromDateTime(const QDateTime& dt) {
    const QTime t = dt.time();
    return static_cast<double>(kEpoch.daysTo(dt.date())) + FromTime(t.hour(), t.minute(), t.second(), t.msec());
}

QDateTime ToDateTime(double value) {
    qint64 days = 0, ms = 0;
    Split(value, days, ms);
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QDate ToDate(double value) {
    qint64 days = 0, ms = 0;
    Split(value, days, ms);
    return kEpoch.addDays(days);
}

qint64 DayNumber(double value) {
    qint64 days = 0, ms = 0;
    Split(value, days, ms);
    return days;
}
} // namespace DateTimeValue

namespace {
// Writes `number` as `digits` decimal digits into `text` from `at` on.
void PutDigits(char16_t* text, int at, int number, int digits) {
    for (int i = digits - 1; i >= 0; --i, number /= 10)
        text[at + i] = static_cast<char16_t>(u'0' + number % 10);
}

// Writes a date of the years 1 to 9999 as "dd.mm.yyyy" into text[0..9]; false for other dates,
// which Qt writes with another number of year digits.
bool PutDate(char16_t* text, QDate date) {
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (!date.isValid() || year < 1 || year > 9999)
        return false;
    PutDigits(text, 0, day, 2);
    PutDigits(text, 3, month, 2);
    PutDigits(text, 6, year, 4);
    return true;
}
} // namespace

QString SeriesDateText(double value) {
    if (value == 0.0 || !std::isfinite(value))
        return QString();
    // The value is the wall-clock time the instrument recorded: its digits are shown as they
    // are, also in the hour that the local clock skips when summer time begins (a local date-time
    // there would be invalid and show nothing). No time zone is consulted, which also keeps the
    // text quick for a grid of thousands of rows.
    qint64 days = 0, ms = 0;
    Split(value, days, ms);
    const QDate date = kEpoch.addDays(days);
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    char16_t text[] = u"dd.MM.yyyy - hh:mm";
    if (!PutDate(text, date))
        return QDateTime(date, time, Qt::UTC).toString(QStringLiteral("dd.MM.yyyy - hh:mm"));
    PutDigits(text, 13, time.hour(), 2);
    PutDigits(text, 16, time.minute(), 2);
    return QString(reinterpret_cast<const QChar*>(text), 18);
}

QString DateText(double value) {
    if (!std::isfinite(value))
        return QString();
    const QDate date = DateTimeValue::ToDate(value);
    char16_t text[] = u"dd.MM.yyyy";
    if (!PutDate(text, date))
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QString ElapsedTimeText(double value) {
    // Work on whole milliseconds so that hours, minutes and seconds come from the same rounded
    // value (a duration a hair below a full hour reads 01:00:00, not 00:00:00).
    qint64 ms = std::llround(value * kMsPerDay);
    const bool negative = ms < 0;
    if (negative)
        ms = -ms;
    const qint64 totalSeconds = ms / 1000;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = totalSeconds / 60 % 60;
    const qint64 seconds = totalSeconds % 60;
    return QStringLiteral("%1%2:%3:%4")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}
