// tamvik-cli: headless access to Tamvik's core for scripts, batch work and end-to-end tests.
#include "CliCommand.h"
#include "CliInterrupt.h"
#include "CliUsage.h"

#include "device/XxConsts.h"

#include "common/SettingsStore.h"
#include "common/Version.h"
#include "jobdb/JobDatabase.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <memory>

std::vector<CliCommand>& CliCommand::All() {
    static std::vector<CliCommand> commands;
    return commands;
}

namespace {
// The name the program was started under: tamvik-cli, or tamvik-cli-test with the tests' commands.
QString programName = QStringLiteral("tamvik-cli");

std::vector<const CliCommand*> SortedCommands() {
    std::vector<const CliCommand*> commands;
    for (const CliCommand& c : CliCommand::All())
        commands.push_back(&c);
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand* a, const CliCommand* b) { return qstrcmp(a->name, b->name) < 0; });
    return commands;
}

QString ProgramUsage() {
    QString text = QStringLiteral("Usage: %1 COMMAND [ARGUMENTS]\n"
                                  "Headless access to Tamvik's job databases, reports and instrument.\n\n"
                                  "Commands:\n")
                       .arg(programName);
    for (const CliCommand* c : SortedCommands())
        text +=
            QStringLiteral("  %1  %2\n").arg(QString::fromUtf8(c->name), -14).arg(QString::fromUtf8(c->description));
    text += QStringLiteral("\nOptions:\n"
                           "  -h, --help    show this help and exit\n"
                           "  --version     show the version and exit\n\n"
                           "\"%1 COMMAND --help\" shows the arguments of a command.\n")
                .arg(programName);
    return text;
}

QString CommandUsage(const CliCommand& c) {
    return QStringLiteral("Usage: %1 %2\n%3\n")
        .arg(programName, QString::fromUtf8(c.usage), QString::fromUtf8(c.description));
}

// A usage error: the message, then the usage, on standard error; exit status 2.
int UsageError(const QString& message) {
    QTextStream(stderr) << programName << ": " << message << "\n\n" << ProgramUsage();
    return 2;
}

const CliCommand* FindCommand(const QString& name) {
    for (const CliCommand& c : CliCommand::All())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Whether the command's own arguments ask for its help; its other options are its own matter.
bool AsksForHelp(const QStringList& args) {
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help = parser.addHelpOption();
    parser.parse(QStringList{QStringLiteral("tamvik-cli")} + args); // unknown options are not an error here
    return parser.isSet(help);
}
} // namespace

int main(int argc, char** argv) {
    CliInterrupt::Install(); // before anything is made that a signal would leave behind
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!arguments.isEmpty())
        programName = QFileInfo(arguments[0]).fileName();

    // The program's own options come before the command; everything from the command on is its own.
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("command"), QString());
    if (!parser.parse(arguments))
        return UsageError(parser.errorText());
    if (parser.isSet(help)) {
        QTextStream(stdout) << ProgramUsage();
        return 0;
    }
    if (parser.isSet(version)) {
        QTextStream(stdout) << tamvik::version::FileVersion << '\n';
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return UsageError(QStringLiteral("no command given"));
    const CliCommand* command = FindCommand(positional[0]);
    if (!command) {
        QStringList names;
        for (const CliCommand* c : SortedCommands())
            names << QString::fromUtf8(c->name);
        const QString nearest = NearestName(positional[0], names);
        QString message = QStringLiteral("unknown command \"%1\"").arg(positional[0]);
        if (!nearest.isEmpty())
            message += QStringLiteral("; did you mean \"%1\"?").arg(nearest);
        return UsageError(message);
    }
    const QStringList commandArgs = positional.mid(1);
    if (AsksForHelp(commandArgs)) {
        QTextStream(stdout) << CommandUsage(*command);
        return 0;
    }

    std::unique_ptr<QCoreApplication> app;
    if (command->paints || command->charts) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (command->charts)
            app = std::make_unique<QApplication>(argc, argv);
        else
            app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Working copies that killed commands or programs left without an entry for the restore.
    RemoveStaleWorkingCopies(SettingsStore());
    const int status = command->run(app->arguments().mid(2));
    if (CliInterrupt::Interrupted()) {
        // The command has stopped and cleaned up; whatever it finished, it did not run to its end.
        QTextStream(stderr) << XxTexts::Cancelled() << '\n';
        return CliInterrupt::ExitStatus;
    }
    return status;
}
