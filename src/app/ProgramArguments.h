#pragma once
#include <QString>
#include <QStringList>

// The desktop program's command line: at most one job database to open, and the two options that
// answer without starting the program.
struct TProgramArguments {
    enum class TAction { Run, Help, Version, UsageError };
    TAction Action = TAction::Run;
    QString File;      // the job database named on the command line, as given; empty when none
    QString ErrorText; // what is wrong with the command line (UsageError)
};

// Reads `arguments` (the program name first). --help (-h) and --version win over everything
// else on the line, so that they answer even beside options meant for the window system.
TProgramArguments ParseProgramArguments(const QStringList& arguments);

// The text of --help.
QString ProgramUsage();
