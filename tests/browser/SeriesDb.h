/*
 * Gives each test its own job database file in a temporary directory, copied from one
 * schema-filled file that is built once per process. The constructor opens a connection and a
 * command on the copy, and the helpers insert rows through that connection. AddCustomer returns
 * the id string that AddSeries takes as its user_id. Close drops the command before the connection
 * so that another opener can take the file.
 */
#pragma once
// A job database file with the schema, filled by the test with customers and series.
#include "common/DateTimeValue.h"
#include "jobdb/DbConnection.h"
#include "jobdb/SchemaScripts.h"
#include "support/ScriptedPrompts.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// The user_id the tests give to series that belong to no added customer; the new-data node's
// parameter is expected to equal it.
inline const QString kUnknownId = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

class SeriesDb {
public:
    // Must stay declared before path, because path is initialised from dir.filePath and members
    // initialise in declaration order.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<DbConnection> connection;
    std::unique_ptr<DbCommand> command;

    explicit SeriesDb(const QString& name = QStringLiteral("series.tvd")) : path(dir.filePath(name)) {
        // The schema is made once per test process and copied for each database.
        static const QString empty = [] {
            // Static, so the template file outlives the lambda and stays on disk for every later
            // copy in the process.
            static QTemporaryDir templateDir;
            const QString file = templateDir.filePath(QStringLiteral("empty.tvd"));
            DbConnection::CreateDatabase(file);
            DbConnection c(file);
            DbCommand command(c);
            ScriptedPrompts prompts;
            SchemaScripts::CreateSchema(command, prompts);
            // The lambda's connection and command go out of scope here, before any copy is taken.
            return file;
        }();
        // The fresh temporary directory holds no file of this name, so QFile::copy, which does not
        // overwrite, can write it.
        QFile::copy(empty, path);
        connection = std::make_unique<DbConnection>(path);
        command = std::make_unique<DbCommand>(*connection);
    }

    // A customer with the id "{00000000-0000-0000-0000-0000000000nn}".
    QString AddCustomer(int n, const QString& name, const QString& street = {}, const QString& plz = {},
                        const QString& ort = {}) {
        // The number is written in decimal, zero-padded to 12 digits: n = 1 gives
        // "...-000000000001}" and n = 12 gives "...-000000000012}".
        const QString id = QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0'));
        connection->Execute(QStringLiteral("insert into users (user_id, name, street, PLZ, ort) "
                                           "values (:id, :name, :street, :plz, :ort)"),
                            {{"id", id}, {"name", name}, {"street", street}, {"plz", plz}, {"ort", ort}});
        return id;
    }

    // A series with two samples; returns its header_id.
    qint64 AddSeries(const QString& userId, const QDateTime& start, const QString& project, int resultId = 2,
                     int paramId = 11) {
        connection->Execute(QStringLiteral("insert into headers (head_date, user_id, result_id, param_id, "
                                           "project_number, punit_id, tunit_id) values (:d, :u, :r, :p, :pn, 1, 1)"),
                            {{"d", DateTimeValue::FromDateTime(start)},
                             {"u", userId},
                             {"r", resultId},
                             {"p", paramId},
                             {"pn", project}});
        // Read right after the headers insert and before the data inserts, so it is the new
        // header's id.
        const qint64 id = connection->LastInsertId();
        // i / 1440.0 gives the time values 0 and about 0.000694.
        for (int i = 0; i < 2; ++i)
            connection->Execute(QStringLiteral("insert into data (header_id, time_value, press_value, temp_value) "
                                               "values (:h, :t, 1.5, 20)"),
                                {{"h", id}, {"t", i / 1440.0}});
        return id;
    }

    qint64 Count(const QString& table) {
        // The table name is pasted into the SQL, not bound, so callers pass a bare table name.
        return connection->SelectValue(QStringLiteral("select count(*) from ") + table).toLongLong();
    }

    // Closes the connection, so that the file can be opened by a window.
    void Close() {
        // The command is built on *connection, so it goes first.
        command.reset();
        connection.reset();
    }
};

// Without an hour and minute the series starts at 10:00.
inline QDateTime At(int y, int m, int d, int h = 10, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }
