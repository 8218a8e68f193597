// tamvik-cli: headless access to Tamvik's core for scripts, batch work and end-to-end tests.
#include "CliCommand.h"
#include "CliInterrupt.h"

#include "device/XxConsts.h"

#include "common/SettingsStore.h"
#include "jobdb/JobDatabase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <memory>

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
    CliInterrupt::Install(); // before anything is made that a signal would leave behind
    const CliCommand* command = nullptr;
    for (const CliCommand& c : CliCommand::All())
        if (argc > 1 && qstrcmp(argv[1], c.name) == 0)
            command = &c;
    std::unique_ptr<QCoreApplication> app;
    if (command && (command->paints || command->charts)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (command->charts)
            app = std::make_unique<QApplication>(argc, argv);
        else
            app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    if (!command)
        return Usage();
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
