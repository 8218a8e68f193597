#pragma once
#include <QString>

struct sqlite3;

// The program's statements are written in the dialect of the engine its job databases were
// first made with. SQLite runs most of them as written; this is the one place that maps the rest:
//
// - type words in create/alter statements: GUID, varchar, char(n) become text compared without
//   regard to case (as the old engine compared texts); long, short, byte become integers; single,
//   double, datetime and time become reals (date-time values are days since 1899-12-30);
//   "<type> identity(1,1)" becomes the table's integer key that the engine assigns and never
//   hands out again, also after the newest row was deleted (INTEGER PRIMARY KEY AUTOINCREMENT;
//   the table's "constraint <name> primary key (<column>)" moves onto the column);
// - "@@identity" becomes last_insert_rowid(): the key of the last insert on the connection;
// - "+" chains become calls of the registered function tv_plus, which concatenates two texts,
//   adds numbers otherwise, and yields NULL when an operand is NULL;
// - datevalue(x) is a registered function: the day part of a date-time value.
//
// Everything else passes through unchanged; a statement the rewriter cannot read (an unclosed
// string) is passed on as it is and the engine reports it.
namespace SqlDialect {
QString Translate(const QString& sql);
// Registers tv_plus and datevalue on a connection.
void RegisterFunctions(sqlite3* db);
} // namespace SqlDialect
