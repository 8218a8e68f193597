#pragma once
// The files that tamvik-cli writes at a path the user names (--pdf OUT, receive-image OUT): the
// path is checked before the work starts, and a refused path tells how to insist (--force).
#include "CliCommand.h"

#include "jobdb/OutputFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The option of the commands that write such a file.
inline constexpr CliOption kForceOption =
    CliOption::Switch("force", "write the output even where it is refused (the input, a held file, a job database)");

// Makes `out` for `path`, checked against `inputs` (the files the command reads), and returns 0;
// or writes the reason to standard error and returns the exit status 1. A signal that stops the
// command makes the later write fail and leaves the file as it was.
int OpenOutput(std::optional<TOutputFile>& out, const QString& path, const QStringList& inputs, bool force);

// Writes `content` to the output; the exit status (0, 1 after the reason went to standard
// error, or the status of an interrupted command).
int WriteOutput(TOutputFile& out, const QByteArray& content);
