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
int HelpCheck(const QStringList& args) {
    if (args.size() > 1) {
        QTextStream(stderr) << "usage: tamvik-cli help-check [FOLDER]\n";
        return 2;
    }
    const QStringList topics = ProgramHelpTopics();
    const QString folder = args.isEmpty() ? QStringLiteral(":/help") : args[0];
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
    {"help-check", "help-check [FOLDER]", "check the help pages against the topics the program opens", HelpCheck}};
} // namespace
