#pragma once
// The 30-second countdown of the transfer dialogs: the dialog continues on its own when the
// user does nothing. The countdown reads a monotonic clock, so a PC clock set back or forward
// while a dialog waits does not change how long it waits; the wall clock is only shown.
#include <QDateTime>
#include <QString>

#include <functional>

// The clocks of a dialog: the PC date and time it shows, and a monotonic time for counting.
class TDialogClock {
public:
    virtual ~TDialogClock() = default;
    virtual QDateTime Now() = 0;
    // Milliseconds from an arbitrary origin; never goes back.
    virtual qint64 MonotonicMs() = 0;
};

// The system clocks.
class TSystemDialogClock : public TDialogClock {
public:
    QDateTime Now() override;
    qint64 MonotonicMs() override;
    static TSystemDialogClock& Instance();
};

// A clock for tests: both times stand still until Advance moves them.
class TManualDialogClock : public TDialogClock {
public:
    QDateTime Now() override { return now_; }
    qint64 MonotonicMs() override { return ms_; }
    void Advance(qint64 ms) {
        ms_ += ms;
        now_ = now_.addMSecs(ms);
    }
    void SetNow(const QDateTime& now) { now_ = now; }

private:
    QDateTime now_ = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 0));
    qint64 ms_ = 1'000'000;
};

// Countdown state: counting (30 seconds from the start) or stopped for good until the next
// start.
class TCountdown {
public:
    static constexpr int Seconds = 30;

    explicit TCountdown(TDialogClock& clock) : clock_(&clock) {}
    void SetClock(TDialogClock& clock) { clock_ = &clock; }
    TDialogClock& Clock() const { return *clock_; }

    // The dialog is shown: counting from now.
    void Start();
    // A button, the end of the count or the date-and-time settings: no more counting.
    void Stop() { counting_ = false; }
    bool Counting() const { return counting_; }
    // Seconds left (30 down to 0) while counting; 0 once the time is up.
    int Remaining() const;
    // True while counting and the 30 seconds have passed.
    bool Expired() const { return counting_ && Remaining() == 0; }

private:
    TDialogClock* clock_;
    bool counting_ = false;
    qint64 startMs_ = 0;
};

// The texts of the three countdown dialogs and the PC clock label.
namespace CountdownTexts {
QString CheckSystemTime(int remaining);      // "Ido az ablak  automatikus bezárásáig: 30 sec."
QString AfterCheckSystemTime(int remaining); // "Automatikus indítás: 30 sec."
QString BeforeSendToDevice(int remaining);   // "Automatikus indítás: 30 másodperc"
// The PC date and time as the dialogs show it: "dd.mm.yyyy - hh:nn".
QString ClockText(const QDateTime& now);
} // namespace CountdownTexts
