#pragma once
// tamvik-cli's command line: the program's own options, the command it names (a group's command
// by its next word), and that command's arguments read by a parser of its own.
#include "CliCommand.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>

struct TParsedCommandLine {
    // The command to run with its parsed arguments; null when the command line is done with:
    // the help or the version was printed, or a usage error was reported (see exitStatus).
    const CliCommand* command = nullptr;
    QString path; // the command's words, "info" or "addresses export"
    std::unique_ptr<QCommandLineParser> args;
    int exitStatus = 0;
};

// Reads the command line (the program's name first). Prints the help or the version, or a usage
// error with the usage on standard error (exit status 2), when the command line asks for no command.
TParsedCommandLine ParseCommandLine(const QStringList& arguments);

// A usage error of a command: the message and the command's help on standard error; returns 2.
int CommandUsageError(const TParsedCommandLine& line, const QString& message);
