/*
 * Copies job-database customers into the address book by running the address book's user insert
 * once per source row. An insert that succeeds counts as added, and one that throws EAppError
 * counts as skipped. The next row follows either way.
 */
#include "addressbook/CustomerImport.h"

#include "addressbook/CustomerId.h"

QStringList ImportSourceQueryLines() {
    return {QStringLiteral("select * from users"), QStringLiteral("where user_id <>'%1'").arg(UnknownCustomerId)};
}

bool CopyCustomerRow(DbCommand& command, const DbQuery& source, int row) {
    // A field missing from the source, or a NULL value, becomes an empty string, so rows from a
    // query with fewer columns still insert.
    auto text = [&](const char* field) {
        const int f = source.FieldIndex(QLatin1String(field));
        const QVariant value = f < 0 ? QVariant() : source.Value(row, f);
        return value.isNull() ? QString() : value.toString();
    };
    const TAddress address{text("user_id"), text("name"),     text("street"), text("PLZ"),
                           text("ort"),     text("telephon"), text("fax")};
    command.SetText(InsertUserStatement());
    command.Params() = InsertUserParams(address);
    try {
        command.Execute();
        return true;
    } catch (const EAppError&) {
        return false;
    }
}

TImportCount CopyCustomerRows(DbCommand& command, const DbQuery& source, const QList<int>& rows) {
    TImportCount count;
    for (int row : rows)
        ++(CopyCustomerRow(command, source, row) ? count.added : count.skipped);
    return count;
}
