/*
 * Builds a reproducible SQLite job database for the benchmarks. CreateSeriesDatabase first creates
 * the file and its schema, using prompts that show nothing and answer Yes to every question. Then,
 * in one transaction committed at the end, it inserts 200 customers, followed by `series` headers,
 * each with its own `samplesPerSeries` data rows. Two prepared statements are reused for this by
 * binding and resetting them. Every random value comes from one generator in a fixed order, so the
 * same seed and arguments give the same rows.
 */
#pragma once
// A large job database for the benchmarks of the series views and the program start: `series`
// series of 200 customers over two years (2009 and 2010), each with `samplesPerSeries` samples one
// every 10 seconds. The same seed gives the same file.
#include "common/DateTimeValue.h"
#include "common/Prompts.h"
#include "jobdb/DbConnection.h"
#include "jobdb/SchemaScripts.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <stdexcept>

// The fixed seed of the generated data; TAMVIK_BENCH_SEED replaces it.
inline quint32 SeriesDatabaseSeed() {
    bool ok = false;
    // ok stays false when the variable is unset or not a number, and the fixed seed is used
    // instead.
    const uint seed = qEnvironmentVariableIntValue("TAMVIK_BENCH_SEED", &ok);
    return ok ? seed : 20090305u;
}

inline void CreateSeriesDatabase(const QString& path, int series, int samplesPerSeries,
                                 quint32 seed = SeriesDatabaseSeed()) {
    constexpr int kCustomers = 200;
    class SilentPrompts : public Prompts {
    public:
        void ShowMessage(const QString&, Icon) override {}
        Answer Ask(const QString&, Icon, Buttons) override { return Answer::Yes; }
        std::optional<QString> AskSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
        std::optional<QString> AskOpenFileName(const QString&) override { return {}; }
    };
    DbConnection::CreateDatabase(path);
    DbConnection connection(path);
    {
        DbCommand command(connection);
        SilentPrompts prompts;
        SchemaScripts::CreateSchema(command, prompts);
    }
    QRandomGenerator random(seed);
    DbTransaction transaction(connection);
    QStringList ids;
    for (int c = 1; c <= kCustomers; ++c) {
        // A random 32-bit value in 8 hex digits plus the customer number in 12 digits,
        // upper-cased; for c = 17 the id ends in "000000000017}".
        const QString id = QStringLiteral("{%1-0000-4000-8000-%2}")
                               .arg(random.generate(), 8, 16, QLatin1Char('0'))
                               .arg(c, 12, 10, QLatin1Char('0'))
                               .toUpper();
        connection.Execute(QStringLiteral("insert into users (user_id, name, street, PLZ, ort) "
                                          "values (:id, :name, :street, :plz, :ort)"),
                           {{"id", id},
                            {"name", QStringLiteral("Ügyfél %1 Kft.").arg(c)},
                            {"street", QStringLiteral("Fő utca %1").arg(c)},
                            {"plz", QString::number(1000 + c)},
                            {"ort", QStringLiteral("Város %1").arg(c % 37)}});
        ids << id;
    }
    const double first = DateTimeValue::FromDate(2009, 1, 1);
    sqlite3* db = connection.Handle();
    const DbDetail::StmtPtr header(DbDetail::Prepare(
        db, QStringLiteral("insert into headers (head_date, user_id, result_id, param_id, project_number, punit_id, "
                           "tunit_id, press_soll, comment) values (?, ?, ?, ?, ?, 1, 1, 110, ?)")));
    const DbDetail::StmtPtr sample(DbDetail::Prepare(
        db, QStringLiteral("insert into data (header_id, time_value, press_value, temp_value) values (?, ?, ?, ?)")));
    // Anything but SQLITE_DONE throws with SQLite's message; the reset lets the same statement be
    // bound and stepped again for the next row.
    auto step = [db](sqlite3_stmt* stmt) {
        if (sqlite3_step(stmt) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(stmt);
    };
    for (int s = 0; s < series; ++s) {
        // bounded(201) gives 0 to 200; only 200 takes the fixed id instead of a customer's.
        const int customer = static_cast<int>(random.bounded(kCustomers + 1));
        const QByteArray user =
            (customer == kCustomers ? QStringLiteral("{00000000-0000-0000-0000-000000000000}") : ids[customer])
                .toUtf8();
        // bounded(730.0) adds 0 up to under 730 days to 1 January 2009, so head dates span 2009
        // and 2010.
        sqlite3_bind_double(header.get(), 1, first + random.bounded(730.0));
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since these QByteArrays are gone after
        // each loop pass.
        sqlite3_bind_text(header.get(), 2, user.constData(), static_cast<int>(user.size()), SQLITE_TRANSIENT);
        // result_id 0 to 2, param_id 1 to 23, project numbers P-000 to P-039.
        sqlite3_bind_int(header.get(), 3, static_cast<int>(random.bounded(3)));
        sqlite3_bind_int(header.get(), 4, static_cast<int>(1 + random.bounded(23)));
        const QByteArray project = QStringLiteral("P-%1").arg(random.bounded(40), 3, 10, QLatin1Char('0')).toUtf8();
        const QByteArray comment = QStringLiteral("megjegyzés %1").arg(s).toUtf8();
        sqlite3_bind_text(header.get(), 5, project.constData(), static_cast<int>(project.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(header.get(), 6, comment.constData(), static_cast<int>(comment.size()), SQLITE_TRANSIENT);
        step(header.get());
        // The header's new row id links the samples that follow to it.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        for (int i = 0; i < samplesPerSeries; ++i) {
            sqlite3_bind_int64(sample.get(), 1, id);
            // Time in days, one sample every 10 s: i = 3 gives 30/86400 ≈ 0.000347. Pressure falls
            // 0.001 per sample; temperature steps 20.00 to 20.99, repeating every 100 samples.
            sqlite3_bind_double(sample.get(), 2, i * 10.0 / 86400);
            sqlite3_bind_double(sample.get(), 3, 110.0 - i * 0.001);
            sqlite3_bind_double(sample.get(), 4, 20.0 + (i % 100) * 0.01);
            step(sample.get());
        }
    }
    transaction.Commit();
}
