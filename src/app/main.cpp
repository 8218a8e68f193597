// Tamvik: the desktop program.
#include "app/ProgramArguments.h"
#include "app/ui/ProgramStart.h"
#include "common/Version.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

namespace {
// A usage error: the message, then the usage, on standard error; exit status 2.
int UsageError(const QString& message) {
    QTextStream(stderr) << "tamvik: " << message << "\n\n" << ProgramUsage();
    return 2;
}

// --help and --version print their text and end the program; nothing else is done.
bool AnswerWithoutStarting(const TProgramArguments& arguments) {
    switch (arguments.Action) {
    case TProgramArguments::TAction::Help: QTextStream(stdout) << ProgramUsage(); return true;
    case TProgramArguments::TAction::Version: QTextStream(stdout) << tamvik::version::FileVersion << '\n'; return true;
    case TProgramArguments::TAction::Run:
    case TProgramArguments::TAction::UsageError: break;
    }
    return false;
}
} // namespace

int main(int argc, char** argv) {
    // A relative file name on the command line means the folder current at this start.
    const QString startFolder = QDir::currentPath();
    // Help and version answer before the window system is reached, so that they work without a
    // display (the manual pages are made from them at build time).
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (AnswerWithoutStarting(ParseProgramArguments(rawArguments)))
        return 0;

    QApplication app(argc, argv);
    // The application has taken its own options (-platform, -style...) off the line.
    const TProgramArguments arguments = ParseProgramArguments(app.arguments());
    if (arguments.Action == TProgramArguments::TAction::UsageError)
        return UsageError(arguments.ErrorText);
    QStringList programLine{app.arguments().value(0)};
    if (!arguments.File.isEmpty())
        programLine << arguments.File;
    return RunProgram(app, programLine, startFolder, StartOptionsFromEnvironment());
}
