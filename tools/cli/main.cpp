// tamvik-cli: headless access to Tamvik's core for scripts, batch work and end-to-end tests.
#include "CliCommand.h"
#include "CliCommandLine.h"
#include "CliInterrupt.h"
#include "CliUsage.h"

#include "device/XxConsts.h"

#include "common/SettingsStore.h"
#include "jobdb/JobDatabase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <memory>

std::vector<CliCommand>& CliCommand::All() {
    static std::vector<CliCommand> commands;
    return commands;
}

int main(int argc, char** argv) {
    CliInterrupt::Install(); // before anything is made that a signal would leave behind
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!arguments.isEmpty())
        SetProgramName(QFileInfo(arguments[0]).fileName());

    const TParsedCommandLine line = ParseCommandLine(arguments);
    if (!line.command)
        return line.exitStatus;
    const CliCommand& command = *line.command;

    std::unique_ptr<QCoreApplication> app;
    if (command.paints || command.charts) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (command.charts)
            app = std::make_unique<QApplication>(argc, argv);
        else
            app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    int status = 1;
    try {
        // Working copies that killed commands or programs left without an entry for the restore.
        RemoveStaleWorkingCopies(SettingsStore());
        status = command.run(*line.args);
    } catch (const ECliUsage& e) {
        return CommandUsageError(line, e.message());
    } catch (const EAbort&) {
        status = CliInterrupt::ExitStatus;
    } catch (const EAppError& e) {
        QTextStream(stderr) << e.message() << '\n';
    }
    if (CliInterrupt::Interrupted()) {
        // The command has stopped and cleaned up; whatever it finished, it did not run to its end.
        QTextStream(stderr) << XxTexts::Cancelled() << '\n';
        return CliInterrupt::ExitStatus;
    }
    return status;
}
