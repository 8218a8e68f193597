#include "common/ThreadCall.h"

#include "common/AppError.h"

#include <QThread>

#include <exception>

void RunInThreadOf(QObject* context, const std::function<void()>& fn) {
    if (!context || context->thread() == QThread::currentThread()) {
        fn();
        return;
    }
    std::exception_ptr failure;
    const bool delivered = QMetaObject::invokeMethod(
        context,
        [&] {
            try {
                fn();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (!delivered)
        throw EAppError(QStringLiteral("A felhasználói felület szála nem érheto el."));
    if (failure)
        std::rethrow_exception(failure);
}
