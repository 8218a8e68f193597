/*
 * Reads the command line into one action (run, help, version or usage error) plus at most one
 * file, and holds the help text. ParseProgramArguments picks by priority: help, version, a parse
 * error, too many files, and finally running with the file.
 */
#include "ProgramArguments.h"

#include <QCommandLineParser>

TProgramArguments ParseProgramArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("file"), QString());
    // The parser goes on past an unknown option, so help and version are known even then.
    const bool parsed = parser.parse(arguments);
    TProgramArguments result;
    // Checked before the parse result, so "--bogus -h" still answers with help.
    if (parser.isSet(help)) {
        result.Action = TProgramArguments::TAction::Help;
    } else if (parser.isSet(version)) {
        result.Action = TProgramArguments::TAction::Version;
    } else if (!parsed) {
        result.Action = TProgramArguments::TAction::UsageError;
        result.ErrorText = parser.errorText();
    } else if (parser.positionalArguments().size() > 1) {
        result.Action = TProgramArguments::TAction::UsageError;
        result.ErrorText = QStringLiteral("more than one file given: \"%1\"").arg(parser.positionalArguments().at(1));
    } else {
        // value(0) gives empty text when no file is given, so File stays empty.
        result.File = parser.positionalArguments().value(0);
    }
    return result;
}

QString ProgramUsage() {
    return QStringLiteral(
        "Usage: tamvik [FILE.tvd]\n"
        "Receives the test series of the RO Zaruzor IRE pressure and leak test instrument, stores them in job\n"
        "databases and prints their test protocols.\n\n"
        "FILE.tvd is a job database to open; when Tamvik runs already, the running one opens it.\n\n"
        "Options:\n"
        "  -h, --help    show this help and exit\n"
        "  --version     show the version and exit\n\n"
        "Options of Qt's window system (such as -platform NAME) are accepted as well.\n");
}
