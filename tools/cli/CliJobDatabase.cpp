#include "CliJobDatabase.h"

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

std::unique_ptr<TJobDatabase> OpenFile(const QString& file, CliPrompts& prompts, TJobDatabaseHost& host,
                                       SettingsStore& settings) {
    if (!QFileInfo::exists(file)) {
        Fail(QStringLiteral("%1: no such file").arg(file));
        return nullptr;
    }
    if (!TJobDatabase::IsDatabaseFree(file, prompts))
        return nullptr;
    auto db = std::make_unique<TJobDatabase>(prompts, host, settings);
    if (!db->OpenJobDatabase(file, omOpen)) {
        // A reason the open showed itself is not repeated.
        if (db->LastOpenError().isEmpty())
            Fail(QStringLiteral("%1: not opened").arg(file));
        else if (db->LastOpenError() != prompts.lastMessage)
            Fail(db->LastOpenError());
        return nullptr;
    }
    return db;
}
} // namespace CliJobDb
