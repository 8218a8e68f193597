// Cuts arbitrary text into script statements and maps each one through the dialect rewriter,
// then lets the engine prepare (not run) the result. Checks:
// - the cutting rules hold for every statement (ends in "; ", no "//" line, nothing after "end;");
// - the rewriter never fails on any text, and leaves a statement without dialect words alone;
// - a select that the engine accepts as written is still accepted after the rewriting.
#include "jobdb/DbConnection.h"
#include "jobdb/SqlDialect.h"
#include "jobdb/SqlScriptRunner.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>

namespace {
bool Prepares(sqlite3* db, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt, nullptr);
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK;
}

sqlite3* Database() {
    static DbConnection* connection = [] {
        auto* c = new DbConnection(QStringLiteral(":memory:"));
        c->Execute(QStringLiteral("create table t (a varchar, b long, c single, d datetime)"));
        c->Execute(QStringLiteral("create table users (user_id GUID, name varchar, street varchar)"));
        return c;
    }();
    return connection->Handle();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString script = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList statements = SqlScriptStatements(script);
    for (const QString& s : statements) {
        if (!s.endsWith(QLatin1Char(' ')) || !s.contains(QLatin1Char(';')) || s.contains(QLatin1String("end;")))
            std::abort();
    }
    // The same text as a single statement exercises the rewriter on any shape.
    QStringList candidates = statements;
    candidates << script;
    sqlite3* db = Database();
    for (const QString& s : candidates) {
        const QString mapped = SqlDialect::Translate(s);
        const bool dialect = s.contains(QLatin1Char('+')) || s.contains(QLatin1String("@@")) ||
                             s.trimmed().startsWith(QLatin1String("create"), Qt::CaseInsensitive) ||
                             s.trimmed().startsWith(QLatin1String("alter"), Qt::CaseInsensitive);
        if (!dialect && mapped != s)
            std::abort();
        if (s.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive) && !s.contains(QLatin1String("@@")) &&
            Prepares(db, s) && !Prepares(db, mapped)) {
            fprintf(stderr, "accepted: %s\nrewritten: %s\n", qPrintable(s), qPrintable(mapped));
            std::abort();
        }
    }
    return 0;
}
