#pragma once
// The address book as a CSV file, and the import of such a file: a first line with the column
// names user_id, name, street, PLZ, ort, telephon, fax, then one customer per line. The import is
// planned before anything is written, so that the user sees what it adds and skips, and a
// malformed file imports nothing.
#include "addressbook/AddressBook.h"
#include "addressbook/CustomerImport.h"
#include "common/Csv.h"

#include <QByteArray>
#include <QList>

class DbConnection;

// The CSV file of every customer of the address book, in the order of its query.
QByteArray AddressBookCsv(const TAddressBook& book, QChar separator);

// What an import would do: the customers it adds, and those it skips because the address book
// (or an earlier line of the file) has their id already.
struct TAddressImportPlan {
    QList<TAddress> added;
    QList<TAddress> skipped;
};

// Reads a CSV file against the address book. ECsvError naming the line for a malformed file: not
// CSV, a first line without the seven column names (in any order, case ignored), a line with
// another number of fields, a user_id that is no GUID, a postal code of more than 6 digits.
TAddressImportPlan PlanAddressImport(DbConnection& book, const QByteArray& bytes, QChar separator);

// Adds the plan's customers in one transaction (a savepoint inside one that is open): all of them
// or, on a failure, none.
TImportCount ApplyAddressImport(DbConnection& book, const TAddressImportPlan& plan);
