#include "CliInterrupt.h"

#include "common/AppError.h"
#include "device/XxConsts.h"
#include "device/XxThreads.h"

#include <atomic>
#include <csignal>

namespace CliInterrupt {
namespace {
std::atomic<bool> interrupted{false};
std::atomic<TXxThread*> runningThread{nullptr};

void SetDefaults() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// Only async-signal-safe work: two atomics, the thread's cancel flags and sigaction.
void OnSignal(int) {
    interrupted.store(true);
    if (TXxThread* thread = runningThread.load())
        thread->Cancel();
    SetDefaults(); // a second signal ends the process
}
} // namespace

void Install() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    // Interrupted system calls go on: the command decides where it stops.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() { return interrupted.load(); }

void ThrowIfInterrupted() {
    if (Interrupted())
        throw EAbort(XxTexts::Cancelled());
}

TCancelsTransfer::TCancelsTransfer(TXxThread& thread) {
    runningThread.store(&thread);
    if (Interrupted())
        thread.Cancel();
}

TCancelsTransfer::~TCancelsTransfer() { runningThread.store(nullptr); }
} // namespace CliInterrupt
