#include "XxObserver.h"

#include "common/SanitizerSync.h"

#include <QThread>

#include <chrono>
#include <thread>

TXxQueuedObserver::TXxQueuedObserver(TXxObserver& target, QObject* parent) : QObject(parent), target_(target) {}

template <typename Fn> void TXxQueuedObserver::Deliver(Fn fn, bool wait) {
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    // The queued call orders this thread's work before the report is handled, and a waited-for
    // report before the return.
    SanitizerRelease(this);
    const auto handle = [this, fn] {
        SanitizerAcquire(this);
        fn();
        SanitizerRelease(this);
    };
    // A report that cannot be delivered is dropped; the transfer pauses briefly and goes on.
    if (!QMetaObject::invokeMethod(this, handle, wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    else if (wait)
        SanitizerAcquire(this);
}

void TXxQueuedObserver::SetState(TXxState state) {
    Deliver([this, state] { target_.SetState(state); }, true);
}
void TXxQueuedObserver::AddLogLine(const QString& text) {
    Deliver([this, text] { target_.AddLogLine(text); }, true);
}
void TXxQueuedObserver::SetLineIcon(TXxLineIcon icon) {
    Deliver([this, icon] { target_.SetLineIcon(icon); }, true);
}
void TXxQueuedObserver::SetProgress(int percent) {
    Deliver([this, percent] { target_.SetProgress(percent); }, true);
}
void TXxQueuedObserver::SetBlockProgress(int bytes) {
    Deliver([this, bytes] { target_.SetBlockProgress(bytes); }, false);
}
void TXxQueuedObserver::Notify(bool success) {
    Deliver([this, success] { target_.Notify(success); }, true);
}
void TXxQueuedObserver::TransferEnded(TXxResult result) {
    Deliver([this, result] { target_.TransferEnded(result); }, false);
}
