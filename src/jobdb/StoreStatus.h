#pragma once
#include "device/XxStatus.h"

#include <QString>

// What storing a received transfer reports while it runs and how it learns of a cancel: the
// status operations of the receive thread. The receive thread provides them through
// TThreadStoreStatus (StoreTransfer.h); tests and benchmarks supply their own.
class TStoreStatus {
public:
    virtual ~TStoreStatus() = default;
    virtual void AddLogLine(const QString& text) = 0; // a new log line, shown as in progress
    virtual void SetLineIcon(TXxLineIcon icon) = 0;   // icon of the last line: done or step failed
    virtual void SetProgress(int percent) = 0;        // overall progress, 0 to 100
    virtual void SetBlockProgress(int bytes) = 0;     // block progress, 0 to 256
    // Raises EAbort when the user has cancelled the transfer; otherwise pauses for 1 ms.
    virtual void CheckAbort() = 0;
};
