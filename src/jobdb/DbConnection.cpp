/*
 * Wraps a SQLite database for the job store. DbConnection opens or creates the file and runs
 * single statements whose named parameters come from DbParams; DbTransaction and DbCommand build
 * on it. Every statement goes through SqlDialect::Translate and Prepare, which refuses empty text
 * and a second statement. Parameters are matched by name, ignoring case, and bound by their
 * QVariant type, with dates and times stored as doubles from DateTimeValue. DbCommand keeps its
 * prepared statement and its parameter positions between runs while the DbParams layout stamp
 * stays the same. Errors are thrown as EDbError with SQLite's message, extended code and the
 * statement text.
 */
#include "jobdb/DbConnection.h"

#include "common/DateTimeValue.h"
#include "jobdb/FileOps.h"
#include "jobdb/SqlDialect.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Command time-out of job database connections: how long a statement waits for a lock.
constexpr int kBusyTimeoutMs = 40'000;

// Reads the last error of the handle, so it must run before any other call on that handle.
[[noreturn]] void Fail(sqlite3* db, const QString& sql = {}) {
    throw EDbError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db), sql);
}

QByteArray Utf8(const QString& s) { return s.toUtf8(); }

// Closes a handle that is not (yet) owned by a connection object.
struct HandleGuard {
    // The guard owns the handle until release. sqlite3_open_v2 gives a handle even when opening
    // fails, except when out of memory, and the destructor closes it.
    sqlite3* db = nullptr;
    ~HandleGuard() {
        if (db)
            sqlite3_close_v2(db);
    }
    sqlite3* release() { return std::exchange(db, nullptr); }
};

// Holds the connection's own mutex: no other thread can use the connection meanwhile.
class ConnectionLock {
public:
    // The mutex exists because every connection is opened with SQLITE_OPEN_FULLMUTEX.
    explicit ConnectionLock(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex_); }
    ~ConnectionLock() { sqlite3_mutex_leave(mutex_); }
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    sqlite3_mutex* mutex_;
};

[[noreturn]] void FailErrno(const QString& what) {
    // errno is read right away, and the message is the path followed by the system's error text.
    throw EDbError(what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

// ---- DbParams

DbParams::DbParams(std::initializer_list<std::pair<QString, QVariant>> values) {
    for (const auto& [name, value] : values)
        Set(name, value);
}

void DbParams::NewLayout() {
    // The atomic counter shared by all DbParams objects gives each layout a unique stamp across
    // threads. It starts at 1, so 0 never names a layout.
    static std::atomic<quint64> stamps{0};
    layout_ = ++stamps;
}

void DbParams::Clear() {
    values_.clear();
    NewLayout();
}

// An existing name, in any letter case, only gets its new value and keeps the layout. A new name
// is appended and renews the stamp, so cached positions stay valid while only values change.
void DbParams::Set(const QString& name, const QVariant& value) {
    for (auto& [n, v] : values_) {
        // The same literal as before (a statement's loop) is found without comparing its text.
        if ((n.constData() == name.constData() && n.size() == name.size()) ||
            n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    values_.emplace_back(name, value);
    NewLayout();
}

const QVariant* DbParams::Find(const QString& name) const {
    // A linear search that returns the first name matching without regard to case.
    for (const auto& [n, v] : values_)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

const QVariant* DbParams::Find(const char* utf8Name) const {
    const int index = IndexOf(utf8Name);
    return index < 0 ? nullptr : &values_[static_cast<size_t>(index)].second;
}

// SQLite gives parameter names as UTF-8. A name of pure ASCII is compared as Latin-1 without
// building a QString; any byte of 0x80 or above switches to a full UTF-8 decode.
int DbParams::IndexOf(const char* utf8Name) const {
    const QByteArrayView name(utf8Name);
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            const QString wide = QString::fromUtf8(name);
            for (size_t i = 0; i < values_.size(); ++i)
                if (values_[i].first.compare(wide, Qt::CaseInsensitive) == 0)
                    return static_cast<int>(i);
            return -1;
        }
    }
    const QLatin1StringView ascii(name);
    for (size_t i = 0; i < values_.size(); ++i)
        if (values_[i].first.compare(ascii, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// ---- DbDetail

namespace DbDetail {
void StmtDeleter::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

sqlite3_stmt* Prepare(sqlite3* db, const QString& sql) {
    // Translates the text before preparing it, but errors report the untranslated sql.
    const QByteArray text = Utf8(SqlDialect::Translate(sql));
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt, &tail) != SQLITE_OK)
        Fail(db, sql);
    if (!stmt) // only blanks or comments
        throw EDbError(QStringLiteral("empty statement"), SQLITE_MISUSE, sql);
    // A second statement in the same text is refused rather than silently dropped.
    for (const char* p = tail; p && *p; ++p) {
        // Trailing blanks and semicolons are allowed: "select 1; " prepares, while "select 1;
        // select 2" throws and finalizes the statement.
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
            sqlite3_finalize(stmt);
            throw EDbError(QStringLiteral("more than one statement in one command"), SQLITE_MISUSE, sql);
        }
    }
    return stmt;
}

// Maps each parameter of the statement, counted from 1, to an index in params. raw + 1 skips the
// prefix character, so :Id looks up a value stored as id.
std::vector<int> ParamPositions(sqlite3_stmt* stmt, const DbParams& params, const QString& sql) {
    const int count = sqlite3_bind_parameter_count(stmt);
    std::vector<int> positions;
    positions.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(stmt, i);
        // An anonymous ? parameter has no name and is refused.
        if (!raw)
            throw EDbError(QStringLiteral("unnamed parameter"), SQLITE_RANGE, sql);
        const int index = params.IndexOf(raw + 1);
        if (index < 0)
            throw EDbError(QStringLiteral("no value given for parameter :%1").arg(QString::fromUtf8(raw + 1)),
                           SQLITE_RANGE, sql);
        positions.push_back(index);
    }
    return positions;
}

void BindValue(sqlite3* db, sqlite3_stmt* stmt, int i, const QVariant& value, const QString& sql) {
    int rc = SQLITE_OK;
    // A null QVariant binds SQL NULL whatever its type.
    if (value.isNull()) {
        rc = sqlite3_bind_null(stmt, i);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar: rc = sqlite3_bind_int64(stmt, i, value.toLongLong()); break;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // Unsigned values are cast to the signed 64-bit type that SQLite stores.
            rc = sqlite3_bind_int64(stmt, i, static_cast<sqlite3_int64>(value.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(stmt, i, value.toDouble()); break;
        case QMetaType::QDateTime:
            // Dates and times are bound as doubles from DateTimeValue, not as text.
            rc = sqlite3_bind_double(stmt, i, DateTimeValue::FromDateTime(value.toDateTime()));
            break;
        case QMetaType::QDate: {
            const QDate d = value.toDate();
            rc = sqlite3_bind_double(stmt, i, DateTimeValue::FromDate(d.year(), d.month(), d.day()));
            break;
        }
        case QMetaType::QTime: {
            const QTime t = value.toTime();
            rc = sqlite3_bind_double(stmt, i, DateTimeValue::FromTime(t.hour(), t.minute(), t.second(), t.msec()));
            break;
        }
        default: {
            // Any other type, including QString, binds as UTF-8 text from toString.
            // SQLITE_TRANSIENT makes SQLite copy the text before the local buffer goes away.
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt, i, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK)
        Fail(db, sql);
}

void Bind(sqlite3* db, sqlite3_stmt* stmt, const DbParams& params, const QString& sql) {
    const std::vector<int> positions = ParamPositions(stmt, params, sql);
    for (size_t i = 0; i < positions.size(); ++i)
        BindValue(db, stmt, static_cast<int>(i + 1), params.ValueAt(positions[i]), sql);
}

bool Step(sqlite3* db, sqlite3_stmt* stmt, const QString& sql) {
    // Returns true for each row and false when the statement is done; any other code throws after
    // the reset.
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement's own error (sqlite3_reset reports it for the connection as well).
    sqlite3_reset(stmt);
    Fail(db, sql);
}

QVariant ColumnValue(sqlite3_stmt* stmt, int column) {
    // An integer comes back as qint64, a real as double, text as QString, a blob as QByteArray and
    // NULL as an invalid QVariant.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qint64>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, column)));
    }
    default: return QVariant();
    }
}
} // namespace DbDetail

// ---- DbConnection

void DbConnection::CreateDatabase(const QString& path) {
    // An existing path is refused, so an existing file is never treated as a new database.
    if (QFileInfo::exists(path))
        throw EDbError(QStringLiteral("database already exists: %1").arg(path), SQLITE_CANTOPEN);
    HandleGuard guard;
    if (sqlite3_open_v2(Utf8(path).constData(), &guard.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        if (!guard.db)
            throw EDbError(QStringLiteral("out of memory"), SQLITE_NOMEM);
        Fail(guard.db);
    }
    // Writes the database header, so that the file is a database from now on.
    if (sqlite3_exec(guard.db, "create table tv_new(a); drop table tv_new;", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(guard.db);
}

DbConnection::DbConnection(const QString& path, Access access) : path_(path) {
    HandleGuard guard;
    const bool snapshot = access == Access::Snapshot;
    // A snapshot opens the file as immutable through a URI, whose path is percent-encoded.
    const QByteArray name = snapshot ? "file:" + Utf8(path).toPercentEncoding("/") + "?immutable=1" : Utf8(path);
    const int flags = snapshot ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX
                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    // A snapshot skips the journal setting below. Both forms use full mutexing, which is what
    // ConnectionLock relies on.
    if (sqlite3_open_v2(name.constData(), &guard.db, flags, nullptr) != SQLITE_OK) {
        if (!guard.db)
            throw EDbError(QStringLiteral("out of memory"), SQLITE_NOMEM);
        Fail(guard.db);
    }
    // Extended codes are switched on before anything else can fail, so EDbError carries them. A
    // locked database is retried for up to 40 seconds.
    sqlite3_extended_result_codes(guard.db, 1);
    sqlite3_busy_timeout(guard.db, kBusyTimeoutMs);
    // The first read also proves that the file is a database.
    // Reads go through a memory map and a larger page cache: the header query of a window runs
    // again on every selection in its tree.
    for (const char* sql : {"PRAGMA foreign_keys=ON", "PRAGMA journal_mode=DELETE", "PRAGMA mmap_size=268435456",
                            "PRAGMA cache_size=-16384", "select count(*) from sqlite_master"}) {
        if (snapshot && qstrcmp(sql, "PRAGMA journal_mode=DELETE") == 0)
            continue; // a snapshot writes no journal
        if (sqlite3_exec(guard.db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(guard.db);
    }
    SqlDialect::RegisterFunctions(guard.db);
    // Only now does the connection own the handle; a throw above closes it through the guard.
    db_ = guard.release();
}

DbConnection::~DbConnection() { sqlite3_close_v2(db_); }

int DbConnection::Execute(const QString& sql, const DbParams& params) {
    // Steps through every row and returns sqlite3_changes, the count of rows changed by the latest
    // insert, update or delete on this connection.
    DbDetail::StmtPtr stmt(DbDetail::Prepare(db_, sql));
    DbDetail::Bind(db_, stmt.get(), params, sql);
    while (DbDetail::Step(db_, stmt.get(), sql)) {
    }
    return sqlite3_changes(db_);
}

QVariant DbConnection::SelectValue(const QString& sql, const DbParams& params) {
    DbDetail::StmtPtr stmt(DbDetail::Prepare(db_, sql));
    DbDetail::Bind(db_, stmt.get(), params, sql);
    // Only the first column of the first row is read, and no row gives a null QVariant; StmtPtr
    // finalizes the statement on return.
    if (!DbDetail::Step(db_, stmt.get(), sql))
        return QVariant();
    return DbDetail::ColumnValue(stmt.get(), 0);
}

qint64 DbConnection::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

// Autocommit is off exactly while a BEGIN is open on this connection.
bool DbConnection::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

void DbConnection::CopyFileTo(int fd) {
    // Holding the connection mutex keeps the other threads' statements on this connection waiting
    // while the file is copied.
    ConnectionLock lock(db_);
    if (InTransaction())
        throw EDbError(QStringLiteral("cannot copy the database while a transaction is open"), SQLITE_BUSY);
    FileOps::Fd in(::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC));
    if (!in.Valid())
        FailErrno(path_);
    FileOps::CopyDescriptor(in.Get(), fd);
}

// ---- DbTransaction

DbTransaction::DbTransaction(DbConnection& connection) : connection_(connection) {
    // BEGIN runs in the constructor, so if it throws there is no object and no transaction to
    // undo.
    connection_.Execute(QStringLiteral("BEGIN"));
}

DbTransaction::~DbTransaction() {
    // Rolls back only if neither Commit nor Rollback ran and a transaction is still open. It calls
    // sqlite3_exec directly and ignores the result, so the destructor does not throw.
    if (active_ && connection_.InTransaction())
        sqlite3_exec(connection_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void DbTransaction::Commit() {
    connection_.Execute(QStringLiteral("COMMIT"));
    // active_ is cleared only after COMMIT succeeds, so the destructor still rolls back after a
    // failed commit.
    active_ = false;
}

void DbTransaction::Rollback() {
    // Cleared first, so a ROLLBACK that fails is not tried again by the destructor.
    active_ = false;
    connection_.Execute(QStringLiteral("ROLLBACK"));
}

// ---- DbCommand

DbCommand::DbCommand(DbConnection& connection) : connection_(connection) {}

DbCommand::~DbCommand() { sqlite3_finalize(stmt_); }

void DbCommand::SetText(const QString& sql) {
    // The same text keeps the prepared statement. New text finalizes it, and the next run prepares
    // it again.
    if (sql == text_)
        return;
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    text_ = sql;
}

int DbCommand::Execute() {
    // Runs every row through ExecuteScalar and then reports sqlite3_changes.
    ExecuteScalar();
    return sqlite3_changes(connection_.Handle());
}

QVariant DbCommand::ExecuteScalar() {
    sqlite3* db = connection_.Handle();
    if (!stmt_) {
        stmt_ = DbDetail::Prepare(db, text_);
        // A zero stamp forces the positions to be looked up for the new statement, since no layout
        // has stamp 0.
        positionsLayout_ = 0;
    }
    // Resets the statement and clears its bindings on every exit, a throw included, so the kept
    // statement can run again.
    struct Reset {
        sqlite3_stmt* s;
        ~Reset() {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    } reset{stmt_};
    // The places of the values are looked up by name once for a statement and its names; a
    // statement run once per sample then binds without comparing names.
    if (positionsLayout_ == 0 || positionsLayout_ != params_.Layout()) {
        // Set to zero first, so that a throw in ParamPositions leaves no stale positions marked as
        // valid.
        positionsLayout_ = 0;
        positions_ = DbDetail::ParamPositions(stmt_, params_, text_);
        positionsLayout_ = params_.Layout();
    }
    for (size_t i = 0; i < positions_.size(); ++i)
        DbDetail::BindValue(db, stmt_, static_cast<int>(i + 1), params_.ValueAt(positions_[i]), text_);
    QVariant first;
    // Only the first column of the first row is kept, but every row is stepped so that the
    // statement runs to its end.
    if (DbDetail::Step(db, stmt_, text_)) {
        first = DbDetail::ColumnValue(stmt_, 0);
        while (DbDetail::Step(db, stmt_, text_)) {
        }
    }
    return first;
}
