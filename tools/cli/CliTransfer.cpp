#include "CliTransfer.h"

#include "device/FindDevice.h"
#include "device/XxConsts.h"

#include <atomic>
#include <csignal>

void TCliLogPrinter::AddLogLine(const QString& text) {
    Flush();
    line_ = text;
    icon_ = 0;
}

void TCliLogPrinter::Flush() {
    if (line_) {
        out_ << '[' << icon_ << "] " << *line_ << '\n';
        out_.flush();
    }
    line_.reset();
}

void TPrintingObserver::TransferEnded(int) {
    printer_.Flush();
    if (printState_) {
        QTextStream out(stdout);
        out << "state " << state_ << ' ' << XxTexts::StateText(state_) << '\n';
    }
}

namespace {
std::atomic<TXxThread*> runningThread{nullptr};
std::atomic<bool> interruptedFlag{false};

void OnInterrupt(int) {
    interruptedFlag.store(true);
    if (TXxThread* thread = runningThread.load())
        thread->Cancel();
}

// Several instruments without --serial: the command cannot choose for the user.
class TRefusingChooser : public TDeviceChooser {
public:
    std::optional<QString> ChooseDevice(const QStringList&) override { return std::nullopt; }
};
} // namespace

int ExecuteInterruptible(TXxThread& thread, bool* interrupted) {
    interruptedFlag.store(false);
    runningThread.store(&thread);
    auto previous = std::signal(SIGINT, OnInterrupt);
    const int result = thread.Execute();
    std::signal(SIGINT, previous);
    runningThread.store(nullptr);
    if (interrupted)
        *interrupted = interruptedFlag.load();
    return result;
}

int RunTransfer(TXxThread& thread) {
    const int result = ExecuteInterruptible(thread);
    return result == 1 ? 0 : result == -1 ? 3 : 1;
}

std::optional<QString> ChooseSerial(QStringList& args) {
    const int at = args.indexOf(QStringLiteral("--serial"));
    if (at >= 0) {
        if (at + 1 >= args.size())
            return std::nullopt;
        const QString serial = args.at(at + 1);
        args.remove(at, 2);
        return serial;
    }
    TRefusingChooser chooser;
    QString serial;
    const int count = FindDevice(TD2XXUnit::Global(), chooser, serial);
    QTextStream err(stderr);
    if (count == 0)
        err << XxDevice::NotFoundMessage() << '\n';
    else if (count > 1)
        err << "Several instruments are attached; name one with --serial.\n";
    if (count != 1)
        return QString();
    return serial;
}
