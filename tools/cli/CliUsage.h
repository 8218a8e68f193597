#pragma once
#include "CliCommand.h"

#include <QString>
#include <QStringList>

// The texts of tamvik-cli's --help and the hint for a misspelt command name.

// The name the program was started under: tamvik-cli, or tamvik-cli-test with the tests' commands.
QString ProgramName();
void SetProgramName(const QString& name);

// The program's help: its commands with one line each, and its own options.
QString ProgramHelp();
// The help of a group of commands ("addresses"): its commands with one line each.
QString GroupHelp(const QString& path, const CliCommand& group);
// A command's help: its usage and description, then its arguments and options, one line each.
QString CommandHelp(const CliCommand& command);

// The commands sorted by name, and their names.
std::vector<const CliCommand*> SortedCommands(const std::vector<CliCommand>& commands);
QStringList CommandNames(const std::vector<CliCommand>& commands);
// The command of that name; null when there is none.
const CliCommand* FindCommand(const std::vector<CliCommand>& commands, const QString& name);

// The number of single-character edits (insert, delete, replace) that turn `a` into `b`.
int EditDistance(const QString& a, const QString& b);
// The name of `names` nearest to `typed`, or empty text when none is near enough to be meant
// (more than a third of the longer name would have to change, and `typed` is no prefix of it).
QString NearestName(const QString& typed, const QStringList& names);
