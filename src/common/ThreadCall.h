#pragma once
#include <QObject>

#include <functional>

// Runs `fn` on the thread of `context` and waits until it has run; an exception it throws is
// thrown again here. Without a context, or when called on the context's own thread, `fn` runs
// directly. The context's thread must be running its event loop (the modal progress window
// keeps the user-interface thread's loop running while a transfer stores), otherwise the call
// would never return.
void RunInThreadOf(QObject* context, const std::function<void()>& fn);
