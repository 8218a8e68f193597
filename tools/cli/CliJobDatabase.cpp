#include "CliJobDatabase.h"

#include "jobdb/FileOps.h"

#include <QFileInfo>
#include <QTextStream>

namespace CliJobDb {
void CliPrompts::ShowMessage(const QString& text, Icon) {
    ++messages;
    lastMessage = text;
    QTextStream(stderr) << text << '\n';
}

std::optional<QString> CliPrompts::AskSaveFileName(const QString&, const QString&, const QString&) {
    if (saveName.isEmpty())
        return std::nullopt;
    return saveName;
}

int Fail(const QString& message) {
    QTextStream(stderr) << message << '\n';
    return 1;
}

QString Absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

bool CliJobDatabase::Open(const QString& name) {
    const QString file = Absolute(name);
    // Missing, unreadable, no regular file, in use: the refusal names the cause.
    if (!TJobDatabase::IsDatabaseFree(file, prompts))
        return false;
    // Every command that opens a job database this way writes it: a file that may not be
    // replaced is refused before anything is done.
    try {
        FileOps::CheckWritable(FileOps::ResolveLinks(file));
    } catch (const EAppError& e) {
        Fail(e.message());
        return false;
    }
    db = std::make_unique<TJobDatabase>(prompts, host, settings);
    prompts.lastMessage.clear();
    if (!db->OpenJobDatabase(file, omOpen)) {
        // The reason, unless the open has just shown it.
        const QString reason =
            db->LastOpenError().isEmpty() ? QStringLiteral("%1: not opened").arg(file) : db->LastOpenError();
        if (reason != prompts.lastMessage)
            Fail(reason);
        db.reset();
        return false;
    }
    return true;
}

bool CliJobDatabase::Create(const QString& file) {
    db = std::make_unique<TJobDatabase>(prompts, host, settings);
    if (!db->OpenJobDatabase(QStringLiteral("Új adatbank 1"), omCreate)) {
        Fail(db->LastOpenError());
        db.reset();
        return false;
    }
    prompts.saveName = Absolute(file); // the first save names the new job database
    return true;
}

bool SaveAndClose(TJobDatabase& db) {
    try {
        db.SaveDatabase();
    } catch (const EAppError& e) {
        Fail(e.message());
    }
    const bool saved = !db.SaveFailed();
    if (!saved)
        db.SetModified(false);
    db.TryClose();
    return saved;
}
} // namespace CliJobDb
