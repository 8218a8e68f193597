#pragma once
#include <atomic>

// The clock behind the link's time-outs and pauses. The transfer thread and the simulated
// instrument take it as a reference, so tests can replace it with a clock that only moves when
// somebody waits on it: a 40-second time-out then passes without any real waiting.
class TLinkClock {
public:
    virtual ~TLinkClock() = default;
    // Monotonic time in seconds from an arbitrary origin.
    virtual double Seconds() = 0;
    // Lets the given number of milliseconds pass.
    virtual void Sleep(double ms) = 0;
};

// The steady system clock; Sleep really sleeps.
class TSystemLinkClock : public TLinkClock {
public:
    double Seconds() override;
    void Sleep(double ms) override;
    static TSystemLinkClock& Instance();
};

// A clock for tests and fuzzing: time stands still until Sleep moves it forward.
class TManualLinkClock : public TLinkClock {
public:
    double Seconds() override { return now_.load(); }
    void Sleep(double ms) override { Advance(ms); }
    void Advance(double ms) {
        double expected = now_.load();
        while (!now_.compare_exchange_weak(expected, expected + ms / 1000.0)) {
        }
    }

private:
    std::atomic<double> now_{1000.0};
};
