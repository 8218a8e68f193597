#pragma once
#include "addressbook/AddressBook.h"

#include <QList>
#include <QStringList>

// Copying customers of a job database into the address book, keeping their ids.

// The source query on the job database: every customer but the unknown one.
QStringList ImportSourceQueryLines();

// Copies row `row` of `source` (a query with the columns of users) into the address book
// through `command` (on the address book's connection). False when the insert failed (above
// all because the address book holds this id already): the row is skipped without a message.
bool CopyCustomerRow(DbCommand& command, const DbQuery& source, int row);

struct TImportCount {
    int added = 0;
    int skipped = 0;
};
// Copies the rows `rows` of `source`, in this order.
TImportCount CopyCustomerRows(DbCommand& command, const DbQuery& source, const QList<int>& rows);
