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

qint64 DayNumber(double value) {
    qint64 days = 0, ms = 0;
    Split(value, days, ms);
    return days;
}
} // namespace DateTimeValue

QString SeriesDateText(double value) {
    if (value == 0.0)
        return QString();
    return DateTimeValue::ToDateTime(value).toString(QStringLiteral("dd.MM.yyyy - hh:mm"));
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
