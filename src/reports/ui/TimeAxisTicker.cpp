/*
 * Sets the ticks of an axis whose values are fractions of a day. It picks the smallest
 * clock-friendly step, in seconds, that gives no more ticks than asked for. It splits that step
 * into sub-ticks that fall on round values and labels each tick as elapsed time.
 */
#include "reports/ui/TimeAxisTicker.h"

#include "common/DateTimeValue.h"

#include <array>
#include <cmath>

namespace {
constexpr double kSecondsPerDay = 86400.0;
// Steps a reader of a clock counts in, in seconds.
constexpr std::array<double, 20> kSteps{1,   2,    5,    10,   15,    30,    60,    120,   300,    600,
                                        900, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 604800};
} // namespace

double TTimeAxisTicker::getTickStep(const QCPRange& range) {
    // Example: half a day with 6 ticks wants 7200 s, which is in the table, so the step is
    // 7200/86400 of a day; max(1, …) keeps a tick count of zero from dividing by zero.
    const double wanted = range.size() * kSecondsPerDay / std::max(1, mTickCount);
    for (double step : kSteps)
        if (step >= wanted)
            return step / kSecondsPerDay;
    return kSteps.back() / kSecondsPerDay;
}

int TTimeAxisTicker::getSubTickCount(double tickStep) {
    // Rounding undoes the float error of the day fraction before the exact comparisons. 15 s gets
    // 2 sub-ticks (three 5 s parts), 120 s gets 1 (two 60 s parts), and most steps get 4 (five
    // parts).
    const double seconds = std::round(tickStep * kSecondsPerDay);
    if (seconds == 15 || seconds == 900 || seconds == 10800)
        return 2;
    if (seconds == 2 || seconds == 120 || seconds == 7200)
        return 1;
    return 4;
}

QString TTimeAxisTicker::getTickLabel(double tick, const QLocale&, QChar, int) { return ElapsedTimeText(tick); }
