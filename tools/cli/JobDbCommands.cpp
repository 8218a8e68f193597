// tamvik-cli new, info, upgrade: job databases from the command line, through the same file
// lifecycle as the program's windows (working copy, hold, atomic save).

#include "CliCommand.h"
#include "CliInterrupt.h"
#include "CliJobDatabase.h"
#include "CliOutput.h"
#include "JsonOut.h"

#include "common/Prompts.h"
#include "common/SettingsStore.h"
#include "jobdb/DbConnection.h"
#include "jobdb/FileOps.h"
#include "jobdb/JobDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <iostream>

namespace {
using namespace CliJobDb;

// With --force an existing file is replaced only after IsDatabaseFree confirms it. That call gets
// job.prompts to report with, so the command returns 1 without a message of its own.
int New(const QCommandLineParser& args) {
    const QString file = Absolute(args.positionalArguments()[0]);
    CliJobDatabase job;
    if (QFileInfo::exists(file)) {
        if (!args.isSet(QStringLiteral("force")))
            return Fail(QStringLiteral("%1 exists (use --force to replace it)").arg(file));
        if (!TJobDatabase::IsDatabaseFree(file, job.prompts))
            return 1;
    }
    if (!job.Create(file))
        return 1;
    // Nothing worth keeping when the save fails: the working copy goes.
    if (!SaveAndClose(*job.db))
        return 1;
    // Prints the absolute path, so a script gets the full name even for a relative argument.
    QTextStream(stdout) << file << '\n';
    return 0;
}

// removeWork is declared after both holds, so on every return its destructor removes the copy and
// journal before workHold and hold are released; the connection in the try block is closed even
// earlier.
int Info(const QCommandLineParser& args) {
    const QString file = Absolute(args.positionalArguments()[0]);
    // The file is held while it is copied and only read; the counts come from the copy, which
    // is held too and goes when the command ends.
    FileOps::FileHold hold, workHold;
    try {
        HoldJobDatabaseFile(hold, file);
    } catch (const EAppError& e) {
        return Fail(e.message());
    }
    struct RemoveWork {
        QString path;
        ~RemoveWork() {
            // The path stays empty when ReserveUniqueFile throws, and then there is no copy to
            // remove.
            if (path.isEmpty())
                return;
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-journal"));
        }
    } removeWork;
    try {
        removeWork.path =
            FileOps::ReserveUniqueFile(QDir::tempPath(), QStringLiteral("TV"), QStringLiteral(".tmp"), &workHold);
        FileOps::CopyFileContents(file, removeWork.path);
        DbConnection db(removeWork.path);
        CheckJobDatabase(db);
        JsonOut::Object tables;
        // Table names cannot be bound as query parameters, so each fixed name is written into the
        // query text. The output looks like {"version": null, "tables": {"users": 0, ...}}.
        for (const char* table : {"users", "results", "PrufParams", "PUnits", "TUnits", "headers", "data", "SysInfo"})
            tables.AddNumber(
                QLatin1String(table),
                db.SelectValue(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toLongLong());
        // A NULL info gives JSON null; any other value is quoted as a text.
        const QVariant version = db.SelectValue(QStringLiteral("select info from SysInfo where info_id = 1"));
        QTextStream(stdout) << JsonOut::Object()
                                   .Add(QStringLiteral("version"),
                                        version.isNull() ? QStringLiteral("null") : JsonOut::Quote(version.toString()))
                                   .Add(QStringLiteral("tables"), tables.ToString())
                                   .ToString()
                            << '\n';
    } catch (const EAppError& e) {
        return Fail(e.message());
    }
    return 0;
}

int Upgrade(const QCommandLineParser& args) {
    CliJobDatabase job;
    // Every question asked while opening is answered Yes without waiting for input.
    job.prompts.answer = Prompts::Answer::Yes;
    if (!job.Open(args.positionalArguments()[0]))
        return 1;
    TJobDatabase* db = job.db.get();
    if (CliInterrupt::Interrupted()) { // stopped before the save: the file keeps its version
        // The modified flag is cleared so that closing keeps nothing of the conversion.
        db->SetModified(false);
        db->TryClose();
        return CliInterrupt::ExitStatus;
    }
    db->SaveInPlace();
    const bool saved = !db->SaveFailed();
    // The version is read while the connection is still open, before TryClose.
    const QString version =
        db->Connection()->SelectValue(QStringLiteral("select info from SysInfo where info_id = 1")).toString();
    // After a failed save the flag is cleared so that closing keeps nothing, and the command exits
    // with 1.
    if (!saved)
        db->SetModified(false);
    db->TryClose();
    if (!saved)
        return 1;
    QTextStream(stdout) << version << '\n';
    // The version is printed in either case, but any message counted by the prompts makes the exit
    // status 1.
    return job.prompts.messages == 0 ? 0 : 1;
}

CliCommand::Add newCommand{{.name = "new",
                            .usage = "new FILE.tvd [--force]",
                            .description = "create an empty job database",
                            .arguments = {kJobDatabaseArgument},
                            .options = {CliOption::Switch("force", "replace a file that exists")},
                            .run = New}};
CliCommand::Add infoCommand{{.name = "info",
                             .usage = "info FILE.tvd",
                             .description = "print the version and row counts of a job database (JSON)",
                             .arguments = {kJobDatabaseArgument},
                             .run = Info}};
CliCommand::Add upgradeCommand{{.name = "upgrade",
                                .usage = "upgrade FILE.tvd",
                                .description = "convert a job database of an older version; prints the version",
                                .arguments = {kJobDatabaseArgument},
                                .run = Upgrade}};
} // namespace
