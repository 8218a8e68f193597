#include "jobdb/SchemaScripts.h"

#include "common/Prompts.h"
#include "jobdb/DbQuery.h"
#include "jobdb/SqlScriptRunner.h"

#include <QFile>

namespace SchemaScripts {

QString LoadScript(const char* resource) {
    QFile file(QString::fromLatin1(resource));
    if (!file.open(QIODevice::ReadOnly))
        throw EAppError(QStringLiteral("missing script %1").arg(QLatin1String(resource)));
    return QString::fromUtf8(file.readAll());
}

void CreateSchema(DbCommand& command, Prompts& prompts) {
    RunSqlScript(command, prompts, LoadScript(CreationScript));
}

bool CheckVersion(DbConnection& connection, DbCommand& command, Prompts& prompts) {
    DbQuery query(&connection, {QStringLiteral("select info from SysInfo"), QStringLiteral("where info_id = 1")});
    query.Open();
    // An empty table or a NULL value reads as an empty text: no known prefix.
    const QString found = query.Eof() ? QString() : query.Field(0).toString().left(3);
    const QString current = QLatin1String(CurrentVersion).left(3);
    if (found == current)
        return false;
    const auto answer = prompts.Ask(
        QStringLiteral("Ezek az adatok nem a Tamvik 2.2- vel lettek létrehozva. Akarja az adatokat átalakítani?"),
        Prompts::Icon::Warning, Prompts::Buttons::YesNo);
    if (answer != Prompts::Answer::Yes)
        throw EAbort();
    bool started = false;
    for (const UpgradeStep& step : UpgradeChain) {
        if (found == QLatin1String(step.prefix))
            started = true;
        if (current == QLatin1String(step.prefix))
            break;
        if (started && step.script)
            RunSqlScript(command, prompts, LoadScript(step.script));
    }
    return true;
}

} // namespace SchemaScripts
