/*
 * Implements the system clocks and the countdown arithmetic, and formats the countdown dialogs'
 * texts. TCountdown records the monotonic time at Start. Remaining derives the whole seconds left
 * from that time, so timer ticks never have to be counted.
 */
#include "upload/Countdown.h"

#include <QElapsedTimer>

#include <algorithm>

QDateTime TSystemDialogClock::Now() { return QDateTime::currentDateTime(); }

qint64 TSystemDialogClock::MonotonicMs() {
    // Started on first use, so MonotonicMs counts from the first call in the process and is never
    // negative.
    static const QElapsedTimer origin = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return origin.elapsed();
}

TSystemDialogClock& TSystemDialogClock::Instance() {
    static TSystemDialogClock clock;
    return clock;
}

void TCountdown::Start() {
    startMs_ = clock_->MonotonicMs();
    counting_ = true;
}

int TCountdown::Remaining() const {
    if (!counting_)
        return 0;
    // Integer division floors: started at 1,000,000 ms and read at 1,029,999 ms gives 29 s
    // elapsed, so 1 remains; at 1,030,000 ms it is 0.
    const qint64 elapsed = (clock_->MonotonicMs() - startMs_) / 1000;
    // The clamp keeps the value between 0 and 30 once more than 30 s have passed.
    return int(std::clamp<qint64>(Seconds - elapsed, 0, Seconds));
}

namespace CountdownTexts {
QString CheckSystemTime(int remaining) {
    return QString::fromUtf8("Ido az ablak  automatikus bezárásáig: ") + QString::number(remaining) +
           QStringLiteral(" sec.");
}
QString AfterCheckSystemTime(int remaining) { return QString::fromUtf8("Automatikus indítás: %1 sec.").arg(remaining); }
QString BeforeSendToDevice(int remaining) {
    return QString::fromUtf8("Automatikus indítás: %1 másodperc").arg(remaining);
}
// Two-digit day and month and 24-hour time.
QString ClockText(const QDateTime& now) { return now.toString(QStringLiteral("dd.MM.yyyy - hh:mm")); }
} // namespace CountdownTexts
