#pragma once
#include <QString>
#include <QStringList>

// The texts of tamvik-cli's --help and the hint for a misspelt command name.

// The number of single-character edits (insert, delete, replace) that turn `a` into `b`.
int EditDistance(const QString& a, const QString& b);
// The name of `names` nearest to `typed`, or empty text when none is near enough to be meant
// (more than a third of the longer name would have to change, and `typed` is no prefix of it).
QString NearestName(const QString& typed, const QStringList& names);
