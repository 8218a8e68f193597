// tamvik-cli store and receive: a transfer stored into a job database, from an image file or
// received from the instrument, and saved. The log goes to standard output as "[icon] text"
// lines. Exit status: 0 every series stored, 2 some series could not be stored (their rescue
// files are named in the log; the stored ones are saved all the same), 3 cancelled by Ctrl+C or
// SIGTERM (receive saves what was stored; store saves nothing, the image can be stored again),
// 1 any other failure (the file keeps its content).
#include "CliCommand.h"
#include "CliInterrupt.h"
#include "CliJobDatabase.h"
#include "CliOutput.h"
#include "CliTransfer.h"
#include "ImageFile.h"

#include "common/SettingsStore.h"
#include "device/XxDatas.h"
#include "device/XxStreams.h"
#include "jobdb/StoreTransfer.h"

#include <QFileInfo>

namespace {
using namespace CliJobDb;

// Closes the job database without keeping anything of the transfer.
void Discard(TJobDatabase& db) {
    db.SetModified(false);
    db.TryClose();
}

int Store(const QCommandLineParser& args) {
    TXxStream stream;
    TXxInformation information;
    try {
        stream.WriteBytes(ReadImageFile(args.positionalArguments()[0]));
        stream.SetPosition(0);
        information.LoadFromStream(stream);
    } catch (const EAppError& e) {
        return Fail(e.message());
    }

    CliJobDatabase job;
    if (!job.Open(args.positionalArguments()[1]))
        return 1;
    TJobDatabase* db = job.db.get();
    // A signal stops the command between its steps; storing is not cut short (the series after
    // an abort would go to rescue files), and nothing of an interrupted store is saved.
    if (CliInterrupt::Interrupted()) {
        Discard(*db);
        return CliInterrupt::ExitStatus;
    }
    TJobDatabaseStoreTarget target(*db, job.host);
    TTransferStore store(target);
    TCliLogPrinter printer;
    TCliStoreStatus status(printer);
    try {
        store.StoreTransfer(status, information);
    } catch (const EAppError& e) {
        printer.Flush();
        Discard(*db);
        return Fail(e.message());
    }
    printer.Flush();
    if (CliInterrupt::Interrupted()) {
        Discard(*db);
        return CliInterrupt::ExitStatus;
    }
    if (!SaveAndClose(*db))
        return 1;
    return store.StoreIncomplete() ? 2 : 0;
}

int Receive(const QCommandLineParser& args) {
    QString serial = SerialOption(args);
    if (!FindSerial(serial))
        return 1;
    const QString file = Absolute(args.positionalArguments()[0]);

    CliJobDatabase job;
    if (args.isSet(QStringLiteral("new")) && !QFileInfo::exists(file)) {
        // The new job database is written only after the transfer: its folder is checked now, so
        // that a missing or read-only folder is said before the instrument sends anything.
        std::optional<TOutputFile> folderCheck;
        if (const int status = OpenOutput(folderCheck, file, {}, false); status != 0)
            return status;
        if (!job.Create(file))
            return 1;
    } else if (!job.Open(file)) {
        return 1;
    }
    TJobDatabase* db = job.db.get();

    TXxInformation information;
    information.SerialNumber = serial;
    TPrintingObserver observer(false);
    TRxThread thread(information, &observer, TD2XXUnit::Global());
    TJobDatabaseStoreTarget target(*db, job.host);
    TTransferStore store(target);
    store.BindTo(thread);
    bool stored = false; // the storing step ran to its end
    thread.OnTransferred = [&](TXxThread& t) {
        store.StoreTransfer(t);
        stored = true;
    };
    bool interrupted = false;
    const TXxResult result = ExecuteInterruptible(thread, &interrupted);
    const bool cancelled = interrupted || result == TXxResult::xrCancelled;
    if (!stored) {
        Discard(*db);
        return cancelled ? 3 : 1;
    }
    if (!SaveAndClose(*db))
        return 1;
    if (cancelled)
        return 3;
    return result == TXxResult::xrSuccess ? 0 : 2;
}

CliCommand::Add storeCommand{{.name = "store",
                              .usage = "store IMAGE FILE.tvd",
                              .description = "store the series of a transfer image in a job database",
                              .arguments = {kImageArgument, kJobDatabaseArgument},
                              .run = Store}};
CliCommand::Add receiveCommand{
    {.name = "receive",
     .usage = "receive FILE.tvd [--serial S] [--new]",
     .description = "receive from the instrument and store in a job database",
     .arguments = {kJobDatabaseArgument},
     .options = {kSerialOption, CliOption::Switch("new", "create the job database when it does not exist")},
     .run = Receive}};
} // namespace
