// tamvik-cli store: a transfer image stored into a job database, as the receive road stores a
// received transfer. The log goes to standard output as "[icon] text" lines. Exit status: 0
// every series stored, 2 some series could not be stored (their rescue files are named in the
// log; the stored ones are saved all the same), 1 any other failure (the file keeps its content).
#include "CliCommand.h"
#include "CliJobDatabase.h"
#include "CliLogPrinter.h"

#include "common/SettingsStore.h"
#include "device/XxDatas.h"
#include "device/XxStreams.h"
#include "jobdb/StoreTransfer.h"

#include <QFile>

namespace {
using namespace CliJobDb;

// Stores `information` into the open job database and saves it; the exit status.
int StoreAndSave(TJobDatabase& db, TJobDatabaseHost& host, TCliLogPrinter& printer,
                 const std::function<void(TTransferStore&)>& run) {
    TJobDatabaseStoreTarget target(db, host);
    TTransferStore store(target);
    try {
        run(store);
    } catch (const EAppError& e) {
        printer.Flush();
        db.SetModified(false); // nothing of this transfer is kept
        db.TryClose();
        return Fail(e.message());
    }
    printer.Flush();
    db.SaveInPlace();
    if (db.SaveFailed()) {
        db.SetModified(false);
        db.TryClose();
        return 1;
    }
    db.TryClose();
    return store.StoreIncomplete() ? 2 : 0;
}

int Store(const QStringList& args) {
    if (args.size() != 2)
        return Fail(QStringLiteral("usage: tamvik-cli store IMAGE FILE.tvd"));
    QFile imageFile(args[0]);
    if (!imageFile.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("A fájl nem nyitható meg: %1 (%2)").arg(args[0], imageFile.errorString()));
    TXxStream stream;
    stream.WriteBytes(imageFile.readAll());
    imageFile.close();
    stream.SetPosition(0);
    TXxInformation information;
    try {
        information.LoadFromStream(stream);
    } catch (const EAppError& e) {
        return Fail(e.message());
    }

    CliPrompts prompts;
    TJobDatabaseHost host;
    SettingsStore settings;
    auto db = OpenFile(Absolute(args[1]), prompts, host, settings);
    if (!db)
        return 1;
    TCliLogPrinter printer;
    TCliStoreStatus status(printer);
    return StoreAndSave(*db, host, printer,
                        [&](TTransferStore& store) { store.StoreTransfer(status, information); });
}

CliCommand::Add storeCommand{{"store", "store IMAGE FILE.tvd", Store}};
} // namespace
