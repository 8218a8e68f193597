#pragma once
// What the job database subcommands of tamvik-cli share: fixed answers in place of the dialogs
// and the open of a job database file as the Open command does it.
#include "common/Prompts.h"
#include "common/SettingsStore.h"
#include "jobdb/JobDatabase.h"

#include <QString>

#include <memory>

namespace CliJobDb {
// Fixed answers: messages go to standard error; every question gets `answer`; the save dialog
// returns `saveName` (cancelled when it is empty).
class CliPrompts : public Prompts {
public:
    Answer answer = Answer::No;
    QString saveName;
    int messages = 0;
    QString lastMessage;

    void ShowMessage(const QString& text, Icon) override;
    Answer Ask(const QString&, Icon, Buttons) override { return answer; }
    std::optional<QString> AskSaveFileName(const QString&, const QString&, const QString&) override;
    std::optional<QString> AskOpenFileName(const QString&) override { return std::nullopt; }
};

// Writes the message to standard error and returns the exit status 1.
int Fail(const QString& message);
QString Absolute(const QString& path);

// A job database of a command with what it lives on: the fixed answers, a host without a window
// and the settings.
struct CliJobDatabase {
    CliPrompts prompts;
    TJobDatabaseHost host;
    SettingsStore settings;
    std::unique_ptr<TJobDatabase> db;

    // Opens `file` like the Open command, for a command that writes it: refused when it is
    // missing, unreadable, no regular file, held by someone, or may not be replaced (read-only).
    // False (after the reason went to standard error) when it is not open.
    bool Open(const QString& file);
    // Makes a new job database, which its first save writes to `file`; false (after the reason
    // went to standard error) when it could not be made.
    bool Create(const QString& file);
};

// Saves the job database in place and closes it; false when it could not be saved (the file then
// keeps its content and the reason went to standard error).
bool SaveAndClose(TJobDatabase& db);
} // namespace CliJobDb
