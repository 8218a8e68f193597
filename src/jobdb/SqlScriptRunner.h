#pragma once
#include <QString>
#include <QStringList>

#include <functional>

class DbCommand;
class EDbError;
class Prompts;

// Cuts a script text into the statements RunSqlScript sends, in order:
// - the text is split into lines at CR LF, a lone CR or a lone LF;
// - a line holding "end;" anywhere ends the script;
// - a line holding "//" anywhere is skipped whole;
// - every other line is added to the statement with one blank after it;
// - a line holding ";" anywhere completes the statement;
// - what is left after the last such line is dropped.
// A statement is therefore its lines joined by single blanks, with a trailing blank.
QStringList SqlScriptStatements(const QString& script);

// Runs the statements of a script one by one through `command`, without a transaction. A
// statement the engine rejects is shown with "Adatbank hiba (CREATE) a következo sorban \r\n"
// followed by the statement, and the run goes on with the next one. A rejection for which
// `accepted` returns true is passed over without a message.
void RunSqlScript(DbCommand& command, Prompts& prompts, const QString& script,
                  const std::function<bool(const EDbError&)>& accepted = {});
