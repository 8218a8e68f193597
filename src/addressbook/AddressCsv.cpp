/*
 * Writes the address book as CSV, with a header of user_id followed by the six address columns,
 * and reads such a file back in two steps. PlanAddressImport validates every row and splits the
 * rows into new and already-known ids without writing anything. ApplyAddressImport then inserts
 * only the new rows, inside a savepoint or a transaction of its own. Errors report the file line
 * that ReadCsv recorded for the row.
 */
#include "addressbook/AddressCsv.h"

#include "addressbook/CustomerId.h"
#include "jobdb/DbConnection.h"

#include <QSet>

namespace {
QStringList CsvColumns() { return QStringList{QStringLiteral("user_id")} + AddressFields; }

QStringList AddressRow(const TAddress& a) { return {a.userId, a.name, a.street, a.plz, a.ort, a.telephon, a.fax}; }

// Marked noreturn so that callers can use it as a guard with no else branch.
[[noreturn]] void Malformed(int line, const QString& what) {
    throw ECsvError(QStringLiteral("Line %1 of the CSV file: %2.").arg(line).arg(what));
}
} // namespace

QByteArray AddressBookCsv(const TAddressBook& book, QChar separator) {
    QList<QStringList> rows{CsvColumns()};
    for (int row = 0; row < book.RowCount(); ++row)
        rows << AddressRow(book.Address(row));
    return CsvBytes(rows, separator);
}

TAddressImportPlan PlanAddressImport(DbConnection& book, const QByteArray& bytes, QChar separator) {
    QList<int> lines;
    const QList<QStringList> rows = ReadCsv(bytes, separator, &lines);
    if (rows.isEmpty())
        Malformed(1, QStringLiteral("the column names are missing"));

    // Where each column stands in the file.
    const QStringList columns = CsvColumns();
    // at[k] is the file position of expected column k. Names may come in any order and case, with
    // surrounding spaces: a header starting " FAX" sets at[6] to 0. Unknown or repeated names fail
    // here, and missing ones fail just below.
    QList<int> at(columns.size(), -1);
    for (qsizetype i = 0; i < rows[0].size(); ++i) {
        qsizetype c = -1;
        for (qsizetype k = 0; k < columns.size(); ++k)
            if (columns[k].compare(rows[0][i].trimmed(), Qt::CaseInsensitive) == 0)
                c = k;
        if (c < 0 || at[c] >= 0)
            Malformed(lines[0], QStringLiteral("the column names must be %1").arg(columns.join(u',')));
        at[c] = static_cast<int>(i);
    }
    if (at.contains(-1))
        Malformed(lines[0], QStringLiteral("the column names must be %1").arg(columns.join(u',')));

    // Ids are upper-cased so that matching ignores case. Each added row joins the set, so a later
    // row of the file with the same id is skipped.
    QSet<QString> known;
    {
        DbQuery ids(&book, {QStringLiteral("select user_id from users")});
        ids.Open();
        for (int row = 0; row < ids.RecordCount(); ++row)
            known.insert(ids.Value(row, 0).toString().toUpper());
    }
    TAddressImportPlan plan;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        // This is the shape a blank line takes; it is skipped rather than counted as a row with
        // the wrong number of fields.
        if (row.size() == 1 && row[0].isEmpty())
            continue; // an empty line
        if (row.size() != columns.size())
            Malformed(lines[r], QStringLiteral("%1 fields instead of %2").arg(row.size()).arg(columns.size()));
        const auto value = [&](int c) { return row[at[c]]; };
        // Only user_id is trimmed; the address values stay exactly as written.
        const TAddress a{value(0).trimmed(), value(1), value(2), value(3), value(4), value(5), value(6)};
        if (!IsGuidText(a.userId))
            Malformed(lines[r], QStringLiteral("the user_id \"%1\" is no identifier").arg(a.userId));
        // The postal code is checked for length only, not for digits.
        if (a.plz.size() > 6)
            Malformed(lines[r], QStringLiteral("the postal code takes at most 6 digits: %1").arg(a.plz));
        if (known.contains(a.userId.toUpper())) {
            plan.skipped << a;
        } else {
            known.insert(a.userId.toUpper());
            plan.added << a;
        }
    }
    return plan;
}

TImportCount ApplyAddressImport(DbConnection& book, const TAddressImportPlan& plan) {
    const auto insertAll = [&] {
        for (const TAddress& a : plan.added)
            book.Execute(InsertUserStatement(), InsertUserParams(a));
    };
    // Inside an open transaction, a failure rolls back only the import's inserts and the outer
    // transaction stays open. RELEASE after ROLLBACK TO drops the savepoint.
    if (book.InTransaction()) {
        // The address book window holds a transaction of its own: a savepoint inside it.
        book.Execute(QStringLiteral("SAVEPOINT address_import"));
        try {
            insertAll();
        } catch (...) {
            book.Execute(QStringLiteral("ROLLBACK TO address_import"));
            book.Execute(QStringLiteral("RELEASE address_import"));
            throw;
        }
        book.Execute(QStringLiteral("RELEASE address_import"));
    } else {
        DbTransaction transaction(book);
        insertAll();
        transaction.Commit();
    }
    // Skipped rows are counted but never written.
    return {static_cast<int>(plan.added.size()), static_cast<int>(plan.skipped.size())};
}
