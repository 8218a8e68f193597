#pragma once
// What the transfer subcommands of tamvik-cli share: the transfer log on standard output, the
// choice of the instrument, and a transfer run on the calling thread that Ctrl+C cancels.
//
// The log is one line per log line, "[icon] text", printed once the line's icon is final (when
// the next line starts or the log ends).
#include "CliCommand.h"

#include "device/XxObserver.h"
#include "device/XxThreads.h"
#include "jobdb/StoreStatus.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

class TCliLogPrinter {
public:
    void AddLogLine(const QString& text);
    void SetLineIcon(TXxLineIcon icon) { icon_ = icon; }
    // Prints the last line; called when the log ends.
    void Flush();

private:
    QTextStream out_{stdout};
    std::optional<QString> line_;
    TXxLineIcon icon_ = TXxLineIcon::liRunning;
};

// The observer of a transfer: the log as above and, when `printState`, "state N text" with the
// final state at the end (N its number).
class TPrintingObserver : public TXxObserver {
public:
    explicit TPrintingObserver(bool printState = true) : printState_(printState) {}
    void SetState(TXxState state) override { state_ = state; }
    void AddLogLine(const QString& text) override { printer_.AddLogLine(text); }
    void SetLineIcon(TXxLineIcon icon) override { printer_.SetLineIcon(icon); }
    void SetProgress(int) override {}
    void SetBlockProgress(int) override {}
    void Notify(bool) override {}
    void TransferEnded(TXxResult) override;

private:
    TCliLogPrinter printer_;
    bool printState_;
    TXxState state_ = TXxState::xsWaiting;
};

// Storing without a transfer thread: the log is printed, progress is not shown, nothing cancels.
class TCliStoreStatus : public TStoreStatus {
public:
    explicit TCliStoreStatus(TCliLogPrinter& printer) : printer_(printer) {}
    void AddLogLine(const QString& text) override { printer_.AddLogLine(text); }
    void SetLineIcon(TXxLineIcon icon) override { printer_.SetLineIcon(icon); }
    void SetProgress(int) override {}
    void SetBlockProgress(int) override {}
    void CheckAbort() override {}

private:
    TCliLogPrinter& printer_;
};

// Runs the thread body on this thread; Ctrl+C or SIGTERM cancels the transfer. Returns the
// thread's return value; `interrupted`, when given, tells whether a signal came.
TXxResult ExecuteInterruptible(TXxThread& thread, bool* interrupted = nullptr);

// ExecuteInterruptible with the exit status: 0 success, 1 failure, 3 cancelled.
int RunTransfer(TXxThread& thread);

// The option naming the instrument by its serial number, and its value (empty when it is not
// given; ECliUsage when it is given empty).
inline constexpr CliOption kSerialOption =
    CliOption::Value("serial", "S", "the serial number of the instrument (needed when several are attached)");
QString SerialOption(const QCommandLineParser& args);

// Keeps `serial` when one was named, or finds the one instrument attached; false (after the
// reason went to standard error) when there is not exactly one.
bool FindSerial(QString& serial);
