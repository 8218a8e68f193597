// tamvik-cli new, info, upgrade: job databases from the command line, through the same file
// lifecycle as the program's windows (working copy, hold, atomic save).

#include "CliCommand.h"
#include "CliInterrupt.h"
#include "CliJobDatabase.h"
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

int New(const QStringList& args) {
    QStringList files = args;
    const bool force = files.removeAll(QStringLiteral("--force")) > 0;
    if (files.size() != 1)
        return UsageFail(QStringLiteral("usage: tamvik-cli new FILE.tvd [--force]"));
    const QString file = Absolute(files[0]);
    CliPrompts prompts;
    if (QFileInfo::exists(file)) {
        if (!force)
            return Fail(QStringLiteral("%1 exists (use --force to replace it)").arg(file));
        if (!TJobDatabase::IsDatabaseFree(file, prompts))
            return 1;
    }
    TJobDatabaseHost host;
    SettingsStore settings;
    TJobDatabase db(prompts, host, settings);
    if (!db.OpenJobDatabase(QStringLiteral("Új adatbank 1"), omCreate))
        return Fail(db.LastOpenError());
    prompts.saveName = file;
    try {
        db.SaveDatabase();
    } catch (const EAppError& e) {
        prompts.ShowMessage(e.message(), Prompts::Icon::Error);
    }
    const bool saved = !db.SaveFailed();
    if (!saved)
        db.SetModified(false); // nothing worth keeping: the working copy goes
    db.TryClose();
    if (!saved)
        return 1;
    QTextStream(stdout) << file << '\n';
    return 0;
}

int Info(const QStringList& args) {
    if (args.size() != 1)
        return UsageFail(QStringLiteral("usage: tamvik-cli info FILE.tvd"));
    const QString file = Absolute(args[0]);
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
        for (const char* table : {"users", "results", "PrufParams", "PUnits", "TUnits", "headers", "data", "SysInfo"})
            tables.AddNumber(
                QLatin1String(table),
                db.SelectValue(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toLongLong());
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

int Upgrade(const QStringList& args) {
    if (args.size() != 1)
        return UsageFail(QStringLiteral("usage: tamvik-cli upgrade FILE.tvd"));
    const QString file = Absolute(args[0]);
    CliPrompts prompts;
    prompts.answer = Prompts::Answer::Yes;
    TJobDatabaseHost host;
    SettingsStore settings;
    auto db = OpenFile(file, prompts, host, settings);
    if (!db)
        return 1;
    if (CliInterrupt::Interrupted()) { // stopped before the save: the file keeps its version
        db->SetModified(false);
        db->TryClose();
        return CliInterrupt::ExitStatus;
    }
    db->SaveInPlace();
    const bool saved = !db->SaveFailed();
    const QString version =
        db->Connection()->SelectValue(QStringLiteral("select info from SysInfo where info_id = 1")).toString();
    if (!saved)
        db->SetModified(false);
    db->TryClose();
    if (!saved)
        return 1;
    QTextStream(stdout) << version << '\n';
    return prompts.messages == 0 ? 0 : 1;
}

CliCommand::Add newCommand{{"new", "new FILE.tvd [--force]", "create an empty job database", New}};
CliCommand::Add infoCommand{
    {"info", "info FILE.tvd", "print the version and row counts of a job database (JSON)", Info}};
CliCommand::Add upgradeCommand{
    {"upgrade", "upgrade FILE.tvd", "convert a job database of an older version; prints the version", Upgrade}};
} // namespace
