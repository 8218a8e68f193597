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
// - datevalue(x) is a registered function: the day part of a date-time value;
// - every term of an ORDER BY list without a collation of its own gets the registered collation
//   "hungarian": texts sort as Hungarian does (accented vowels beside their base letters, Ö
//   after O, Cs after C), without regard to case. A collation acts only between two texts, so
//   numbers and dates sort as before. Equality (=, GROUP BY, keys) keeps the columns' NOCASE.
//
// Everything else passes through unchanged; a statement the rewriter cannot read (an unclosed
// string) is passed on as it is and the engine reports it.
namespace SqlDialect {
// Name of the Hungarian collation registered on every connection.
inline constexpr const char* HungarianCollation = "hungarian";

QString Translate(const QString& sql);
// Registers tv_plus, datevalue and the collation "hungarian" on a connection.
void RegisterFunctions(sqlite3* db);
} // namespace SqlDialect
