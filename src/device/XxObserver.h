#pragma once
// What a transfer thread reports while it runs. The thread calls these operations on its own
// thread; every operation except SetBlockProgress must have been handled when it returns (a
// log line's text, for example, is final when AddLogLine returns). An observer that lives on
// another thread (the progress window on the user-interface thread) is reached through
// TXxQueuedObserver, which waits for it; a direct observer (tests, tamvik-cli) is just called.
#include "device/XxStatus.h"

#include <QObject>
#include <QString>

class TXxObserver {
public:
    virtual ~TXxObserver() = default;
    virtual void SetState(TXxState state) = 0;
    virtual void AddLogLine(const QString& text) = 0; // a new line, icon liRunning
    virtual void SetLineIcon(TXxLineIcon icon) = 0;   // icon of the last line
    virtual void SetProgress(int percent) = 0;        // overall progress
    virtual void SetBlockProgress(int bytes) = 0;     // bytes of the current block; not waited for
    // The success or error notification (a sound in the program) at the end of a transfer.
    virtual void Notify(bool success) = 0;
    // The thread has finished with this result. Not waited for.
    virtual void TransferEnded(TXxResult result) = 0;
};

// Hands each report to an observer living on this object's thread, through that thread's event
// loop, and waits until it has been handled (block progress and the end are posted without
// waiting). Calls from the object's own thread go straight through. Create it on the observer's
// thread; that thread must keep its event loop running while a transfer reports (the progress
// window is modal, so it does).
class TXxQueuedObserver : public QObject, public TXxObserver {
    Q_OBJECT
public:
    explicit TXxQueuedObserver(TXxObserver& target, QObject* parent = nullptr);

    void SetState(TXxState state) override;
    void AddLogLine(const QString& text) override;
    void SetLineIcon(TXxLineIcon icon) override;
    void SetProgress(int percent) override;
    void SetBlockProgress(int bytes) override;
    void Notify(bool success) override;
    void TransferEnded(TXxResult result) override;

private:
    template <typename Fn> void Deliver(Fn fn, bool wait);
    TXxObserver& target_;
};
