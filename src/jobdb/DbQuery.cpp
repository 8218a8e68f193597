/*
 * Runs a DbQuery's joined lines as one prepared statement, copies every result row into a
 * row-major vector of cells plus a single byte buffer, and serves cursor and random-access reads
 * from that copy. Run is the step shared by Open and Requery: it holds the connection's mutex for
 * the whole fetch, prepares, binds params_, records the column names, steps through all rows and
 * only then replaces the kept result. Readers turn a cell into a QVariant, text or double only
 * when it is read. ReadNumberColumns streams chosen columns as doubles without keeping any rows.
 */
#include "jobdb/DbQuery.h"

#include <sqlite3.h>

namespace {
// Holds a connection's (recursive) mutex for a whole fetch: the many calls per row are then cheap
// re-entries instead of a lock each.
class THeldConnection {
public:
    explicit THeldConnection(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex_); }
    ~THeldConnection() { sqlite3_mutex_leave(mutex_); }
    THeldConnection(const THeldConnection&) = delete;
    THeldConnection& operator=(const THeldConnection&) = delete;

private:
    sqlite3_mutex* mutex_;
};
} // namespace

DbQuery::DbQuery(DbConnection* connection, QStringList lines) : connection_(connection), lines_(std::move(lines)) {}

void DbQuery::SetLine(int index, const QString& text) {
    while (lines_.size() <= index)
        lines_.append(QString());
    lines_[index] = text;
}

void DbQuery::Run() {
    if (!connection_)
        throw EDbError(QStringLiteral("query has no connection"), SQLITE_MISUSE, Text());
    const QString sql = Text();
    sqlite3* db = connection_->Handle();
    // Declared before the statement so the statement is finalized before the mutex is left, since
    // locals are destroyed in reverse order.
    const THeldConnection held(db);
    DbDetail::StmtPtr stmt(DbDetail::Prepare(db, sql));
    DbDetail::Bind(db, stmt.get(), params_, sql);
    QStringList fields;
    const int columns = sqlite3_column_count(stmt.get());
    for (int c = 0; c < columns; ++c)
        fields << QString::fromUtf8(sqlite3_column_name(stmt.get(), c));
    // All text and blob bytes go into one buffer. For example, text "abc" gets offset 0 and size
    // 3, and a following 2-byte blob gets offset 3.
    std::vector<Cell> cells;
    QByteArray bytes;
    int rows = 0;
    sqlite3_stmt* st = stmt.get();
    while (DbDetail::Step(db, st, sql)) {
        for (int c = 0; c < columns; ++c) {
            Cell cell{};
            cell.type = sqlite3_column_type(st, c);
            switch (cell.type) {
            case SQLITE_INTEGER: cell.integer = sqlite3_column_int64(st, c); break;
            case SQLITE_FLOAT: cell.real = sqlite3_column_double(st, c); break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                // The pointer is fetched before sqlite3_column_bytes so that the byte count
                // matches the form just read.
                const char* data = cell.type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_column_text(st, c))
                                                            : static_cast<const char*>(sqlite3_column_blob(st, c));
                cell.size = sqlite3_column_bytes(st, c);
                cell.offset = bytes.size();
                bytes.append(data, cell.size);
                break;
            }
            default: break;
            }
            cells.push_back(cell);
        }
        ++rows;
    }
    // The members change only after every Step succeeded, so a throw leaves the previous result in
    // place. Open has already cleared it; Requery keeps it.
    fields_ = std::move(fields);
    cells_ = std::move(cells);
    bytes_ = std::move(bytes);
    rowCount_ = rows;
    active_ = true;
}

void DbQuery::Open() {
    Close();
    Run();
    // With zero rows current_ is 0 and Eof() is true, so Field throws.
    current_ = 0;
}

void DbQuery::Close() {
    active_ = false;
    fields_.clear();
    cells_.clear();
    bytes_.clear();
    rowCount_ = 0;
    current_ = 0;
}

void DbQuery::Requery() {
    const int row = current_;
    Run();
    // Clamps the old row to the new result. Row 7 with 5 new rows becomes 4. With no rows, qMax
    // gives 0, so the row is 0.
    current_ = qBound(0, row, qMax(0, rowCount_ - 1));
}

int DbQuery::FieldIndex(const QString& name) const {
    for (int c = 0; c < fields_.size(); ++c)
        if (fields_[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QVariant DbQuery::FieldByName(const QString& name) const {
    const int column = FieldIndex(name);
    if (column < 0)
        throw EDbError(QStringLiteral("field not found: %1").arg(name), SQLITE_ERROR, Text());
    return Field(column);
}

QVariant DbQuery::Field(int column) const {
    // current_ is negative after Prior steps back past the first row.
    if (Eof() || current_ < 0)
        throw EDbError(QStringLiteral("no current row"), SQLITE_ERROR, Text());
    return Value(current_, column);
}

QVariant DbQuery::Value(int row, int column) const {
    const Cell& cell = At(row, column);
    switch (cell.type) {
    case SQLITE_INTEGER: return QVariant(cell.integer);
    case SQLITE_FLOAT: return QVariant(cell.real);
    case SQLITE_TEXT: return QVariant(QString::fromUtf8(bytes_.constData() + cell.offset, cell.size));
    case SQLITE_BLOB: return QVariant(bytes_.mid(cell.offset, cell.size));
    default: return QVariant();
    }
}

// Each requested name is matched once, case-insensitively, to the first column bearing it, before
// any row is stepped. The same values array is overwritten for every row, so `row` must copy
// whatever it keeps.
void ReadNumberColumns(DbConnection& connection, const QString& sql, const DbParams& params, const QStringList& columns,
                       const std::function<void(const double* values)>& row) {
    sqlite3* db = connection.Handle();
    const THeldConnection held(db);
    DbDetail::StmtPtr stmt(DbDetail::Prepare(db, sql));
    sqlite3_stmt* st = stmt.get();
    DbDetail::Bind(db, st, params, sql);
    std::vector<int> index;
    for (const QString& name : columns) {
        int found = -1;
        for (int c = 0; c < sqlite3_column_count(st) && found < 0; ++c)
            if (name.compare(QString::fromUtf8(sqlite3_column_name(st, c)), Qt::CaseInsensitive) == 0)
                found = c;
        if (found < 0)
            throw EDbError(QStringLiteral("field not found: %1").arg(name), SQLITE_ERROR, sql);
        index.push_back(found);
    }
    std::vector<double> values(index.size());
    while (DbDetail::Step(db, st, sql)) {
        for (size_t i = 0; i < index.size(); ++i) {
            const int c = index[i];
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: values[i] = static_cast<double>(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: values[i] = sqlite3_column_double(st, c); break;
            case SQLITE_TEXT:
                values[i] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                              sqlite3_column_bytes(st, c))
                                .toDouble();
                break;
            case SQLITE_BLOB:
                values[i] =
                    QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c))
                        .toDouble();
                break;
            // NULL gives 0, matching Number().
            default: values[i] = 0; break;
            }
        }
        row(values.data());
    }
}

bool DbQuery::IsNull(int row, int column) const { return At(row, column).type == SQLITE_NULL; }

QString DbQuery::Text(int row, int column) const {
    const Cell& cell = At(row, column);
    switch (cell.type) {
    case SQLITE_INTEGER: return QString::number(cell.integer);
    case SQLITE_TEXT:
    case SQLITE_BLOB: return QString::fromUtf8(bytes_.constData() + cell.offset, cell.size);
    case SQLITE_NULL: return QString();
    // Only SQLITE_FLOAT reaches here, so the formatting is the one QVariant gives a double.
    default: return Value(row, column).toString();
    }
}

double DbQuery::Number(int row, int column) const {
    const Cell& cell = At(row, column);
    switch (cell.type) {
    case SQLITE_INTEGER: return static_cast<double>(cell.integer);
    case SQLITE_FLOAT: return cell.real;
    case SQLITE_NULL: return 0;
    // Text and blobs are parsed through the QVariant, so "2.5" gives 2.5 and non-numeric text
    // gives 0.
    default: return Value(row, column).toDouble();
    }
}
