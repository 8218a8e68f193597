/*
 * Prints the transfer log and final state, runs a transfer thread on the calling thread under a
 * signal guard, maps its result to an exit status, and picks the instrument. The observer hands
 * each log line to TCliLogPrinter, which holds it until its icon is final, and TransferEnded
 * flushes the last one.
 */
#include "CliTransfer.h"
#include "CliInterrupt.h"

#include "device/FindDevice.h"
#include "device/XxConsts.h"

void TCliLogPrinter::AddLogLine(const QString& text) {
    Flush();
    line_ = text;
    // The previous line was printed by Flush just above with its final icon; the new one counts as
    // running until SetLineIcon changes it.
    icon_ = TXxLineIcon::liRunning;
}

void TCliLogPrinter::Flush() {
    if (line_) {
        out_ << '[' << int(icon_) << "] " << *line_ << '\n';
        out_.flush();
    }
    line_.reset();
}

void TPrintingObserver::TransferEnded(TXxResult) {
    printer_.Flush();
    if (printState_) {
        QTextStream out(stdout);
        out << "state " << int(state_) << ' ' << XxTexts::StateText(state_) << '\n';
    }
}

namespace {
// Several instruments without --serial: the command cannot choose for the user.
class TRefusingChooser : public TDeviceChooser {
public:
    std::optional<QString> ChooseDevice(const QStringList&) override { return std::nullopt; }
};
} // namespace

TXxResult ExecuteInterruptible(TXxThread& thread, bool* interrupted) {
    TXxResult result = TXxResult::xrFailure;
    {
        // The guard ends with this block, so a signal can cancel the thread only while Execute
        // runs; Interrupted is read afterwards.
        CliInterrupt::TCancelsTransfer cancels(thread);
        result = thread.Execute();
    }
    if (interrupted)
        *interrupted = CliInterrupt::Interrupted();
    return result;
}

int RunTransfer(TXxThread& thread) {
    switch (ExecuteInterruptible(thread)) {
    case TXxResult::xrSuccess: return 0;
    case TXxResult::xrCancelled: return CliInterrupt::ExitStatus;
    case TXxResult::xrFailure: break;
    }
    // xrFailure, and any value the switch does not name, gives 1.
    return 1;
}

QString SerialOption(const QCommandLineParser& args) {
    // A --serial given with no value is a usage error; otherwise it would read as "not given" and
    // start a search for the single attached instrument.
    if (args.isSet(QStringLiteral("serial")) && args.value(QStringLiteral("serial")).isEmpty())
        throw ECliUsage(QStringLiteral("--serial takes the serial number of an instrument"));
    return args.value(QStringLiteral("serial"));
}

bool FindSerial(QString& serial) {
    if (!serial.isEmpty())
        return true;
    TRefusingChooser chooser;
    // The refusing chooser makes FindDevice pick nothing when several instruments match, so the
    // count alone decides: 0 or 2 and more give the reason and false.
    const int count = FindDevice(TD2XXUnit::Global(), chooser, serial);
    QTextStream err(stderr);
    if (count == 0)
        err << XxDevice::NotFoundMessage() << '\n';
    else if (count > 1)
        err << "Several instruments are attached; name one with --serial.\n";
    return count == 1;
}
