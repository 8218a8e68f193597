/*
 * Splits a script into statements and sends each through one command, so a failing statement is
 * reported or passed over and the run continues with the next.
 */
#include "jobdb/SqlScriptRunner.h"

#include "common/Prompts.h"
#include "jobdb/DbConnection.h"

#include <QRegularExpression>

QStringList SqlScriptStatements(const QString& script) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList statements;
    QString buffer;
    for (const QString& line : script.split(lineBreak)) {
        // This test comes before the "//" test, so even a commented line holding "end;" stops the
        // script.
        if (line.contains(QLatin1String("end;")))
            break;
        if (line.contains(QLatin1String("//")))
            continue;
        buffer += line;
        buffer += QLatin1Char(' ');
        // Any ";" counts, including one inside a string literal, which ends the statement there.
        if (line.contains(QLatin1Char(';'))) {
            statements << buffer;
            buffer.clear();
        }
    }
    return statements;
}

void RunSqlScript(DbCommand& command, Prompts& prompts, const QString& script,
                  const std::function<bool(const EDbError&)>& accepted) {
    for (const QString& statement : SqlScriptStatements(script)) {
        try {
            command.SetText(statement);
            command.Execute();
        } catch (const EDbError& e) {
            // An accepted rejection skips the message.
            if (accepted && accepted(e))
                continue;
            prompts.ShowMessage(QStringLiteral("Adatbank hiba (CREATE) a következo sorban \r\n") + statement,
                                Prompts::Icon::Error);
        }
    }
}
