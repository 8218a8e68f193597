/*
 * Parses the command line in two stages. A program-level parser reads the program's own options up
 * to the first word. The words are then walked through the registered commands, a group's command
 * by the next word, until one without subcommands is found. That command gets a parser built from
 * its declared options and arguments, and CheckDeclared adds the checks Qt's parser lacks. Help,
 * version and completion are printed at once and leave the result without a command. Every usage
 * fault prints its message with the fitting help on standard error and sets status 2.
 */
#include "CliCommandLine.h"
#include "CliCompletion.h"
#include "CliUsage.h"

#include "common/Version.h"

#include <QTextStream>

namespace {
constexpr int kUsageStatus = 2;

// A usage error: the message, then the usage, on standard error.
int UsageError(const QString& where, const QString& message, const QString& usage) {
    QTextStream(stderr) << where << ": " << message << "\n\n" << usage;
    return kUsageStatus;
}

// A suggestion is appended only when NearestName returns a name among the commands of the current
// level.
QString UnknownCommand(const QString& typed, const std::vector<CliCommand>& commands) {
    const QString nearest = NearestName(typed, CommandNames(commands));
    QString message = QStringLiteral("unknown command \"%1\"").arg(typed);
    if (!nearest.isEmpty())
        message += QStringLiteral("; did you mean \"%1\"?").arg(nearest);
    return message;
}

bool IsHelp(const QString& word) {
    return word == QLatin1String("-h") || word == QLatin1String("--help") || word == QLatin1String("--help-all");
}

// Qt's help option comes with "--help-all" (which adds Qt's own options); here both show the help.
bool AsksForHelp(const QCommandLineParser& parser) {
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"));
}

// What the parser cannot check by itself: the number of arguments, options given twice, and the
// required options. Empty when the command line is sound.
QString CheckDeclared(const QCommandLineParser& args, const CliCommand& command) {
    const QStringList positional = args.positionalArguments();
    qsizetype required = 0;
    for (const CliArgument& a : command.arguments)
        required += a.optional ? 0 : 1;
    if (positional.size() < required)
        return QStringLiteral("missing argument %1").arg(QString::fromUtf8(command.arguments[positional.size()].name));
    if (positional.size() > qsizetype(command.arguments.size()))
        return QStringLiteral("unexpected argument \"%1\"").arg(positional[command.arguments.size()]);
    for (const CliOption& o : command.options) {
        const QString name = QString::fromUtf8(o.name);
        // Required is tested through the value, so a required option given an empty value counts
        // as missing.
        if (o.required && args.value(name).isEmpty())
            return QStringLiteral("--%1 %2 is missing").arg(name, QString::fromUtf8(o.valueName));
        // Only options with a value are checked for repetition; a switch given twice passes.
        if (!o.repeated && o.valueName && args.values(name).size() > 1)
            return QStringLiteral("--%1 is given more than once").arg(name);
    }
    return QString();
}
} // namespace

TParsedCommandLine ParseCommandLine(const QStringList& arguments) {
    TParsedCommandLine line;
    const QString program = ProgramName();

    // The program's own options come before the command; everything from the command on is its own.
    QCommandLineParser parser;
    // After the first positional word, everything is positional, so a command's own options are
    // not rejected here as unknown.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(version);
    // The words of a command line being typed (after "--"); prints what may follow (see CliCompletion.h).
    QCommandLineOption complete(QStringLiteral("complete"));
    complete.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(complete);
    parser.addPositionalArgument(QStringLiteral("command"), QString());
    if (!parser.parse(arguments)) {
        line.exitStatus = UsageError(program, parser.errorText(), ProgramHelp());
        return line;
    }
    // When several of these are given, --complete wins, then help, then --version. Each leaves the
    // status at 0 and the command null.
    if (AsksForHelp(parser) || parser.isSet(version) || parser.isSet(complete)) {
        QTextStream out(stdout);
        if (parser.isSet(complete))
            out << CompletionWords(parser.positionalArguments()).join(QLatin1Char('\n')) << '\n';
        else if (AsksForHelp(parser))
            out << ProgramHelp();
        else
            out << tamvik::version::FileVersion << '\n';
        return line;
    }
    QStringList rest = parser.positionalArguments();
    if (rest.isEmpty()) {
        line.exitStatus = UsageError(program, QStringLiteral("no command given"), ProgramHelp());
        return line;
    }

    // The command, and a group's command by the next word.
    const std::vector<CliCommand>* commands = &CliCommand::All();
    const CliCommand* group = nullptr;
    // Each pass takes one word. The loop ends only at a command without subcommands, or returns on
    // a fault or a help request.
    for (;;) {
        const QString name = rest.takeFirst();
        const CliCommand* command = FindCommand(*commands, name);
        // The prefix of a message names the program and the group words so far, for example
        // "tamvik-cli addresses".
        const QString where = group ? QStringLiteral("%1 %2").arg(program, line.path) : program;
        if (!command) {
            line.exitStatus = UsageError(where, UnknownCommand(name, *commands),
                                         group ? GroupHelp(line.path, *group) : ProgramHelp());
            return line;
        }
        // Builds the path word by word, so "addresses export" comes out of two passes.
        line.path += (line.path.isEmpty() ? QString() : QStringLiteral(" ")) + name;
        if (command->subcommands.empty()) {
            line.command = command;
            break;
        }
        group = command;
        commands = &command->subcommands;
        const QString groupWhere = QStringLiteral("%1 %2").arg(program, line.path);
        // A help word right after a group's name prints the group's help with status 0.
        if (!rest.isEmpty() && IsHelp(rest.first())) {
            QTextStream(stdout) << GroupHelp(line.path, *group);
            return line;
        }
        // A group must be followed by a command name; the end of the line or an option word in its
        // place is a usage error.
        if (rest.isEmpty() || rest.first().startsWith(QLatin1Char('-'))) {
            const QString message = rest.isEmpty() ? QStringLiteral("no command given")
                                                   : QStringLiteral("unknown option \"%1\"").arg(rest.first());
            line.exitStatus = UsageError(groupWhere, message, GroupHelp(line.path, *group));
            return line;
        }
    }

    // The command's own parser.
    line.args = std::make_unique<QCommandLineParser>();
    QCommandLineParser& args = *line.args;
    args.addHelpOption();
    for (const CliOption& o : line.command->options)
        args.addOption(o.valueName ? QCommandLineOption(QString::fromUtf8(o.name), QString::fromUtf8(o.description),
                                                        QString::fromUtf8(o.valueName))
                                   : QCommandLineOption(QString::fromUtf8(o.name), QString::fromUtf8(o.description)));
    for (const CliArgument& a : line.command->arguments)
        args.addPositionalArgument(QString::fromUtf8(a.name), QString::fromUtf8(a.description));
    // The program's name is put first because QCommandLineParser::parse treats the first element
    // as the program's name.
    if (!args.parse(QStringList{program} + rest)) {
        line.exitStatus = CommandUsageError(line, args.errorText());
        // The command is cleared so the caller runs nothing and uses exitStatus.
        line.command = nullptr;
        return line;
    }
    if (AsksForHelp(args)) {
        QTextStream(stdout) << CommandHelp(*line.command);
        line.command = nullptr;
        return line;
    }
    // The declared checks run only after a successful parse with no help request.
    if (const QString fault = CheckDeclared(args, *line.command); !fault.isEmpty()) {
        line.exitStatus = CommandUsageError(line, fault);
        line.command = nullptr;
    }
    return line;
}

// Needs line.command to be set; here the message is prefixed with, for example, "tamvik-cli
// addresses export".
int CommandUsageError(const TParsedCommandLine& line, const QString& message) {
    return UsageError(QStringLiteral("%1 %2").arg(ProgramName(), line.path), message, CommandHelp(*line.command));
}
