#pragma once
// Waits until the queued calls and zero timers that are already scheduled on this thread have run:
// a marker scheduled now the same way runs after them. Tests use it where something may only be
// scheduled for later (an idle step, a late dialog) and a fixed pause would merely hope it ran.
#include <QObject>
#include <QTest>
#include <QTimer>

inline bool RunQueuedCalls(int timeoutMs = 5000) {
    bool reached = false;
    QObject marker;
    QTimer::singleShot(0, &marker, [&reached] { reached = true; });
    return QTest::qWaitFor([&reached] { return reached; }, timeoutMs);
}
