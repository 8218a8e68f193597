#pragma once
#include "jobdb/DbConnection.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

// A query held as a list of text lines, as the windows keep theirs: code that changes the query
// rewrites one numbered line, sets named parameters and opens it again. Opening runs the text
// and keeps all result rows, so the rows can be read in any order (a grid scrolls both ways),
// counted and read by column name (names compare without regard to case). Re-running gives the
// current content of the database.
class DbQuery {
public:
    explicit DbQuery(DbConnection* connection = nullptr, QStringList lines = {});

    void SetConnection(DbConnection* connection) { connection_ = connection; }
    DbConnection* Connection() const { return connection_; }

    const QStringList& Lines() const { return lines_; }
    void SetLines(const QStringList& lines) { lines_ = lines; }
    // Rewrites line `index`, adding empty lines when the list is shorter.
    void SetLine(int index, const QString& text);
    // The statement text: the lines joined by line breaks.
    QString Text() const { return lines_.join(QLatin1Char('\n')); }

    DbParams& Params() { return params_; }
    void SetParam(const QString& name, const QVariant& value) { params_.Set(name, value); }

    // Runs the text and keeps its rows; the first row becomes current. Throws EDbError.
    void Open();
    void Close();
    // Runs the text again, keeping the current row number where the new result has it.
    void Requery();
    bool Active() const { return active_; }

    int RecordCount() const { return rowCount_; }
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    const QStringList& FieldNames() const { return fields_; }
    // Column index of a name, -1 when the query has no such column.
    int FieldIndex(const QString& name) const;

    // Cursor over the rows.
    bool Eof() const { return !active_ || current_ >= rowCount_; }
    bool Bof() const { return !active_ || current_ < 0 || rowCount_ == 0; }
    int RecNo() const { return current_; }
    void First() { current_ = 0; }
    void Next() {
        if (current_ < rowCount_)
            ++current_;
    }
    void Prior() {
        if (current_ >= 0)
            --current_;
    }
    void Last() { current_ = rowCount_ - 1; }
    void MoveTo(int row) { current_ = row; }

    // Values of the current row; a null QVariant is NULL. FieldByName throws EDbError for a
    // name the query does not return, and when there is no current row.
    QVariant FieldByName(const QString& name) const;
    QVariant Field(int column) const;
    // Any row, any column (a grid's model reads through this).
    QVariant Value(int row, int column) const;
    // The same cell read without making a QVariant: whether it is NULL, its text as
    // Value(...).toString() gives it, and its number as Value(...).toDouble() gives it.
    bool IsNull(int row, int column) const;
    QString Text(int row, int column) const;
    double Number(int row, int column) const;

private:
    void Run();

    DbConnection* connection_;
    QStringList lines_;
    DbParams params_;
    QStringList fields_;
    // The rows in a compact form, row-major: a cell holds its engine type and its number, or
    // where its text (UTF-8) or bytes stand in `bytes_`. Values are made when they are read.
    struct Cell {
        int type; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
        int size; // bytes of a text or blob
        union {
            qint64 integer;
            double real;
            qint64 offset; // of a text or blob in bytes_
        };
    };
    const Cell& At(int row, int column) const {
        return cells_.at(static_cast<size_t>(row) * fields_.size() + static_cast<size_t>(column));
    }
    std::vector<Cell> cells_;
    QByteArray bytes_;
    int rowCount_ = 0;
    int current_ = 0;
    bool active_ = false;
};

// Runs a query once and hands the values of the named columns of each row, in the query's order, to `row` as
// numbers, read as a DbQuery's values convert to double (NULL as 0), without keeping the rows: a long numeric result
// read once needs no copy of it. Throws EDbError, also when the query lacks one of the columns.
void ReadNumberColumns(DbConnection& connection, const QString& sql, const DbParams& params, const QStringList& columns,
                       const std::function<void(const double* values)>& row);
