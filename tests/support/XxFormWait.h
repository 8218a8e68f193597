#pragma once
// Waits in an event loop until the progress window has handled the end of its transfer. The
// loop answers the transfer thread's reports at once (a polling wait would answer each of them
// only after its pause).
#include "device/ui/XxForms.h"
#include "support/XxStatusPrinters.h"

#include <QEventLoop>
#include <QTimer>

inline bool WaitTransferEnded(TXxForm& form, int timeoutMs = 30000) {
    const auto ended = [&form] { return !form.Running() && form.LastResult().has_value(); };
    if (!ended()) {
        QEventLoop loop;
        QObject::connect(&form, &TXxForm::Ended, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return ended();
}
