// tamvik-cli help-check: the help pages against the topics the program opens.
#include "CliCommand.h"

#include "app/Commands.h"
#include "help/HelpCheck.h"

#include <QTextStream>

namespace {
// Checks the help pages compiled into the program, or those of FOLDER (resources/help of a
// checkout, before building): every help context number of the commands and every topic of the
// dialogs leads to a page and anchor, every page is reached from the contents, no link is broken
// and every picture exists. Prints one line per fault; exit status 1 when there is one.
int HelpCheck(const QCommandLineParser& args) {
    const QStringList topics = ProgramHelpTopics();
    const QString folder = args.positionalArguments().value(0, QStringLiteral(":/help"));
    const QStringList faults = CheckHelpProject(folder, topics);
    QTextStream out(stdout);
    for (const QString& fault : faults)
        out << fault << '\n';
    if (!faults.isEmpty())
        return 1;
    out << "help-check: " << topics.size() << " topics lead to their pages; every page is reached, no link is broken\n";
    return 0;
}

const CliCommand::Add kHelpCheck{
    {.name = "help-check",
     .usage = "help-check [FOLDER]",
     .description = "check the help pages against the topics the program opens",
     .arguments = {{"FOLDER", "the folder of the help pages (resources/help); default: the built-in ones", "/", true}},
     .run = HelpCheck}};
} // namespace
