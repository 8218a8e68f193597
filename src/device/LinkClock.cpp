/*
 * Implements the system clock: seconds from the steady clock, real sleeps for positive durations
 * only, and one shared instance created on first use.
 */
#include "LinkClock.h"

#include <chrono>
#include <thread>

double TSystemLinkClock::Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void TSystemLinkClock::Sleep(double ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

TSystemLinkClock& TSystemLinkClock::Instance() {
    static TSystemLinkClock clock;
    return clock;
}
