// tamvik-cli: headless access to Tamvik's core for scripts, batch work and end-to-end tests.
#include "CliCommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>

std::vector<CliCommand>& CliCommand::All() {
    static std::vector<CliCommand> commands;
    return commands;
}

namespace {
int Usage() {
    QTextStream err(stderr);
    err << "Usage: tamvik-cli COMMAND [ARGUMENTS]\n\nCommands:\n";
    auto commands = CliCommand::All();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand& a, const CliCommand& b) { return qstrcmp(a.name, b.name) < 0; });
    for (const CliCommand& c : commands)
        err << "  " << c.usage << '\n';
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return Usage();
    const QString name = args.takeFirst();
    for (const CliCommand& c : CliCommand::All()) {
        if (name == QLatin1String(c.name))
            return c.run(args);
    }
    return Usage();
}
