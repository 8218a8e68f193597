#include "jobdb/SchemaScripts.h"

#include "common/Prompts.h"
#include "jobdb/DbQuery.h"
#include "jobdb/SqlScriptRunner.h"

#include <QFile>

#include <sqlite3.h>

#include <functional>
#include <vector>

namespace SchemaScripts {

namespace {
const QString kUpgradeQuestion =
    QStringLiteral("Ezek az adatok nem a Tamvik 2.2- vel lettek létrehozva. Akarja az adatokat átalakítani?");

// The test kind that new job databases have and the 2.200 upgrade script does not add.
const QString kTestKind48 =
    QStringLiteral("insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (48, '8', '6', "
                   "'Veszteség mérés földgáz 4', 'Gázvezeték');");

// What the upgrade scripts add, by the version prefix that has it: the headers columns (each
// filled in every row) and the test kinds.
struct VersionContent {
    const char* prefix;
    std::vector<const char*> columns;
    std::vector<int> testKinds;
};
const VersionContent kContent[] = {
    {"2.1", {"project_number"}, {}},
    {"2.2", {"RDM", "Rlaenge", "WRefill", "PKritIST", "PKritSOLL"}, {30, 31, 32, 40, 48}},
};

bool InChain(const QString& prefix) {
    for (const UpgradeStep& step : UpgradeChain)
        if (prefix == QLatin1String(step.prefix))
            return true;
    return false;
}

int ChainPosition(const QString& prefix) {
    for (size_t i = 0; i < UpgradeChain.size(); ++i)
        if (prefix == QLatin1String(UpgradeChain[i].prefix))
            return static_cast<int>(i);
    return -1;
}

// A failure that only says that what the statement adds is there already: an existing test
// kind or column. A repair meets these for everything the broken upgrade did finish.
bool FoundInPlace(const EDbError& e) {
    return e.code() == SQLITE_CONSTRAINT_PRIMARYKEY || e.code() == SQLITE_CONSTRAINT_UNIQUE ||
           e.message().startsWith(QLatin1String("duplicate column name"));
}

// A version text as a message may show it: printable characters, at most 40 of them.
QString Shown(const QString& text) {
    QString shown;
    for (const QChar c : text.left(40))
        shown += c.isPrint() ? c : QChar(u'?');
    return text.size() > 40 ? shown + QStringLiteral("…") : shown;
}

[[noreturn]] void Refuse(Prompts& prompts, const QString& message) {
    prompts.ShowMessage(message, Prompts::Icon::Error);
    throw EAbort(message);
}
} // namespace

QString LoadScript(const char* resource) {
    QFile file(QString::fromLatin1(resource));
    if (!file.open(QIODevice::ReadOnly))
        throw EAppError(QStringLiteral("missing script %1").arg(QLatin1String(resource)));
    return QString::fromUtf8(file.readAll());
}

void CreateSchema(DbCommand& command, Prompts& prompts) { RunSqlScript(command, prompts, LoadScript(CreationScript)); }

QStringList MissingContent(DbConnection& connection, const char* prefix) {
    // The columns of headers that exist, then one pass over its rows for the empty cells of all of
    // them: the table holds a row per series.
    QStringList present;
    DbQuery columns(&connection, {QStringLiteral("select name from pragma_table_info('headers')")});
    columns.Open();
    for (columns.First(); !columns.Eof(); columns.Next())
        present << columns.Field(0).toString();
    QStringList wanted;
    for (const VersionContent& content : kContent) {
        for (const char* column : content.columns)
            wanted << QLatin1String(column);
        if (qstrcmp(content.prefix, prefix) == 0)
            break;
    }
    QStringList counted;
    for (const QString& name : wanted)
        if (present.contains(name, Qt::CaseInsensitive))
            counted << QStringLiteral("sum(%1 is null)").arg(name);
    DbQuery nulls(&connection, {QStringLiteral("select %1 from headers").arg(counted.join(QStringLiteral(", ")))});
    if (!counted.isEmpty())
        nulls.Open();

    QStringList missing;
    int column = 0;
    for (const VersionContent& content : kContent) {
        for (const char* name : content.columns) {
            if (!present.contains(QLatin1String(name), Qt::CaseInsensitive))
                missing << QStringLiteral("headers.%1").arg(QLatin1String(name));
            else if (nulls.Field(column++).toLongLong() > 0)
                missing << QStringLiteral("headers.%1 = NULL").arg(QLatin1String(name));
        }
        for (int id : content.testKinds)
            if (connection
                    .SelectValue(QStringLiteral("select count(*) from PrufParams where param_id = :id"),
                                 {{QStringLiteral("id"), id}})
                    .toInt() == 0)
                missing << QStringLiteral("PrufParams %1").arg(id);
        if (qstrcmp(content.prefix, prefix) == 0)
            break;
    }
    return missing;
}

namespace {
// What the version check reads from a database: the stamped version, where the walk of upgrades
// starts and what the file lacks; or why the version is refused.
struct VersionFinding {
    QString text;  // the stamped version as it stands
    QString found; // its first three characters
    QString start; // the version the upgrades start from
    QStringList lacking;
    QString refusal; // the message when the version is missing, empty or unknown
};

VersionFinding FindVersion(DbConnection& connection) {
    VersionFinding v;
    DbQuery query(&connection, {QStringLiteral("select info from SysInfo"), QStringLiteral("where info_id = 1")});
    query.Open();
    const QVariant value = query.Eof() ? QVariant() : query.Field(0);
    v.text = value.toString();
    // A version that no upgrade knows cannot be converted, and a file stamped with it is not
    // declared current either.
    if (value.isNull()) {
        v.refusal = QStringLiteral("HIBA! Az adatbank verziószáma hiányzik (SysInfo).");
        return v;
    }
    if (v.text.trimmed().isEmpty()) {
        v.refusal = QStringLiteral("HIBA! Az adatbank verziószáma üres (SysInfo).");
        return v;
    }
    v.found = v.text.left(3);
    if (!InChain(v.found)) {
        v.refusal = QStringLiteral("HIBA! Ismeretlen adatbank-verzió (SysInfo): \"%1\".").arg(Shown(v.text));
        return v;
    }
    // Where the walk starts: at the stamped version, or earlier when the file lacks what an
    // earlier upgrade adds (an upgrade that was saved half done).
    v.start = v.found;
    for (const VersionContent& content : kContent) {
        const int position = ChainPosition(QLatin1String(content.prefix));
        if (position > ChainPosition(v.found))
            break;
        v.lacking = MissingContent(connection, content.prefix);
        if (!v.lacking.isEmpty()) {
            v.start = QLatin1String(UpgradeChain[static_cast<size_t>(position - 1)].prefix);
            break;
        }
    }
    return v;
}
} // namespace

bool IsCurrentVersion(DbConnection& connection) {
    const VersionFinding v = FindVersion(connection);
    return v.refusal.isEmpty() && v.start == QLatin1String(CurrentVersion).left(3);
}

bool CheckVersion(DbConnection& connection, DbCommand& command, Prompts& prompts) {
    const VersionFinding v = FindVersion(connection);
    if (!v.refusal.isEmpty())
        Refuse(prompts, v.refusal);
    const QString& text = v.text;
    const QString& start = v.start;
    const QStringList& lacking = v.lacking;
    const QString current = QLatin1String(CurrentVersion).left(3);
    if (start == current)
        return false;
    const bool repair = start != v.found;

    if (prompts.Ask(kUpgradeQuestion, Prompts::Icon::Warning, Prompts::Buttons::YesNo) != Prompts::Answer::Yes)
        throw EAbort(repair ? QStringLiteral("Az adatok nincsenek átalakítva (SysInfo: \"%1\"; hiányzik: %2).")
                                  .arg(Shown(text), lacking.join(QStringLiteral(", ")))
                            : QStringLiteral("Az adatok nincsenek átalakítva (SysInfo: \"%1\").").arg(Shown(text)));
    const std::function<bool(const EDbError&)> accepted = repair ? FoundInPlace : nullptr;
    bool started = false;
    for (const UpgradeStep& step : UpgradeChain) {
        if (start == QLatin1String(step.prefix))
            started = true;
        if (current == QLatin1String(step.prefix))
            break;
        if (started && step.script)
            RunSqlScript(command, prompts, LoadScript(step.script), accepted);
    }

    // Only a database that is complete for the current version may replace the file: a
    // statement that failed for another reason than the one the scripts expect (a full disk,
    // an I/O error) leaves the file as it was.
    QStringList missing;
    try {
        if (connection.SelectValue(QStringLiteral("select count(*) from PrufParams where param_id = 48")).toInt() == 0)
            RunSqlScript(command, prompts, kTestKind48);
        missing = MissingContent(connection, "2.2");
        const QString stamped =
            connection.SelectValue(QStringLiteral("select info from SysInfo where info_id = 1")).toString();
        if (stamped != QLatin1String(CurrentVersion))
            missing << QStringLiteral("SysInfo \"%1\"").arg(QLatin1String(CurrentVersion));
    } catch (const EDbError& e) {
        missing << e.message();
    }
    if (!missing.isEmpty())
        Refuse(prompts, QStringLiteral("HIBA! Az adatok átalakítása nem sikerült, a fájl változatlan maradt. "
                                       "Hiányzik: %1")
                            .arg(missing.join(QStringLiteral(", "))));
    return true;
}

} // namespace SchemaScripts
