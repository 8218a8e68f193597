/*
 * Runs a function on another object's thread through a blocking queued call, and hands its
 * exception back. The sanitizer release/acquire pairs on &failure mark both ends of the call for
 * the thread sanitizer.
 */
#include "common/ThreadCall.h"

#include "common/AppError.h"
#include "common/SanitizerSync.h"

#include <QThread>

#include <exception>

void RunInThreadOf(QObject* context, const std::function<void()>& fn) {
    if (!context || context->thread() == QThread::currentThread()) {
        fn();
        return;
    }
    // The exception is captured on the target thread and rethrown on the caller's, because an
    // exception cannot cross the queued call.
    std::exception_ptr failure;
    // The blocking call orders this thread's work before fn, and fn before the return.
    SanitizerRelease(&failure);
    const bool delivered = QMetaObject::invokeMethod(
        context,
        [&] {
            SanitizerAcquire(&failure);
            try {
                fn();
            } catch (...) {
                failure = std::current_exception();
            }
            SanitizerRelease(&failure);
        },
        Qt::BlockingQueuedConnection);
    SanitizerAcquire(&failure);
    // invokeMethod reports false when the call could not be queued, and then fn has not run.
    if (!delivered)
        throw EAppError(QStringLiteral("A felhasználói felület szála nem érheto el."));
    if (failure)
        std::rethrow_exception(failure);
}
