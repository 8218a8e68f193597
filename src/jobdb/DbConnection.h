#pragma once
#include "jobdb/DbError.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Named parameter values of a statement (":name" in the text; names compare without regard to
// case). Values: QString and QByteArray (text), integers and bool, double, QDateTime/QDate/QTime
// (date-time values, days since 1899-12-30), and a null QVariant for NULL.
class DbParams {
public:
    DbParams() = default;
    DbParams(std::initializer_list<std::pair<QString, QVariant>> values);
    void Set(const QString& name, const QVariant& value);
    const QVariant* Find(const QString& name) const;
    // The same for a name in the engine's own form (UTF-8, without the colon); allocates nothing
    // for the usual ASCII names, because statements run once per sample.
    const QVariant* Find(const char* utf8Name) const;
    // The place of a name among the values (-1 when it has none) and the value at a place.
    int IndexOf(const char* utf8Name) const;
    const QVariant& ValueAt(int index) const { return values_[static_cast<size_t>(index)].second; }
    void Clear();
    bool IsEmpty() const { return values_.empty(); }
    // A stamp of the names and their places, new whenever a name is added or the values are
    // cleared, and never the same for two different lists of names: places found by name stay
    // right while the stamp stays.
    quint64 Layout() const { return layout_; }

private:
    void NewLayout();

    std::vector<std::pair<QString, QVariant>> values_;
    quint64 layout_ = 0;
};

// A connection to one database file. The engine runs in serialized mode, foreign keys are
// enforced and the rollback journal is deleted after each transaction, so the file is a single,
// complete database whenever no transaction is open.
// Thread rule: one thread at a time uses a connection and the objects made on it; handing it to
// another thread while the first one waits (as the receive thread does) is safe.
class DbConnection {
public:
    // Creates an empty database file. Fails when a file exists at the path.
    static void CreateDatabase(const QString& path);

    // How a connection reaches its file.
    enum class Access {
        ReadWrite,
        // Reads the file's bytes as they lie on the disk, as a copy of the file gets them: no
        // locks, no journal, nothing written or created beside the file. Only for a file that
        // nobody changes meanwhile (one that is held).
        Snapshot,
    };

    // Connects to an existing database file; fails when it is missing or is no database.
    explicit DbConnection(const QString& path, Access access = Access::ReadWrite);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    const QString& Path() const { return path_; }
    sqlite3* Handle() const { return db_; }

    // Runs one statement (any result rows are skipped); returns the number of rows it changed.
    int Execute(const QString& sql, const DbParams& params = {});
    // First column of the first row of a query; a null QVariant when there is no row.
    QVariant SelectValue(const QString& sql, const DbParams& params = {});
    // Key the engine assigned to the last insert on this connection ("select @@identity").
    qint64 LastInsertId() const;
    bool InTransaction() const;

    // Writes the complete database file to the open descriptor `fd` (from its start). Other
    // threads cannot use the connection meanwhile; fails while a transaction is open, because
    // the file would then not be a consistent database.
    void CopyFileTo(int fd);

private:
    sqlite3* db_ = nullptr;
    QString path_;
};

// Begins a transaction on a connection; rolls it back when it goes out of scope uncommitted.
class DbTransaction {
public:
    explicit DbTransaction(DbConnection& connection);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;
    void Commit();
    void Rollback();
    bool Active() const { return active_; }

private:
    DbConnection& connection_;
    bool active_ = true;
};

// The command object of a window: a statement text with named parameters, kept prepared while
// the text stays the same, so that running it again with new values costs no new preparation.
class DbCommand {
public:
    explicit DbCommand(DbConnection& connection);
    ~DbCommand();
    DbCommand(const DbCommand&) = delete;
    DbCommand& operator=(const DbCommand&) = delete;

    void SetText(const QString& sql);
    const QString& Text() const { return text_; }
    DbParams& Params() { return params_; }
    void SetParam(const QString& name, const QVariant& value) { params_.Set(name, value); }
    // Runs the statement; returns the number of rows it changed.
    int Execute();
    // Runs the statement; first column of its first row (null QVariant when there is none).
    QVariant ExecuteScalar();

private:
    DbConnection& connection_;
    QString text_;
    DbParams params_;
    sqlite3_stmt* stmt_ = nullptr;
    // For each parameter of the prepared statement, the place of its value in params_, found
    // for the names of params_ as they stood at positionsLayout_ (0: not found yet).
    std::vector<int> positions_;
    quint64 positionsLayout_ = 0;
};

// Helpers shared by the engine layer's files.
namespace DbDetail {
// Prepares one statement (after the dialect mapping); throws EDbError.
sqlite3_stmt* Prepare(sqlite3* db, const QString& sql);
// Binds every parameter the statement names; throws EDbError for a name without value.
void Bind(sqlite3* db, sqlite3_stmt* stmt, const DbParams& params, const QString& sql);
// For each parameter the statement names, the place of its value in `params`; throws EDbError as
// Bind does.
std::vector<int> ParamPositions(sqlite3_stmt* stmt, const DbParams& params, const QString& sql);
// Binds one value to the parameter number `i` (from 1); throws EDbError.
void BindValue(sqlite3* db, sqlite3_stmt* stmt, int i, const QVariant& value, const QString& sql);
// One step; true when a row is ready. Throws EDbError.
bool Step(sqlite3* db, sqlite3_stmt* stmt, const QString& sql);
QVariant ColumnValue(sqlite3_stmt* stmt, int column);
struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const;
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;
} // namespace DbDetail
