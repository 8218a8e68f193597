/*
 * Opens and writes the output files that the user names, and turns refusals and errors into exit
 * statuses. OpenOutput has to succeed before WriteOutput is called on the same TOutputFile.
 */
#include "CliOutput.h"

#include "CliInterrupt.h"

#include <QTextStream>

int OpenOutput(std::optional<TOutputFile>& out, const QString& path, const QStringList& inputs, bool force) {
    QTextStream err(stderr);
    try {
        out.emplace(path, inputs, force);
        // This is set as soon as the file is made, so a stop signal that comes while the command
        // works makes the later Write throw EAbort and leave the file as it was.
        out->SetAbortCheck(&CliInterrupt::ThrowIfInterrupted);
        return 0;
    } catch (const EOutputRefused& e) {
        err << e.message() << "\n(use --force to write it all the same)\n";
    } catch (const EAppError& e) {
        err << e.message() << '\n';
    }
    return 1;
}

int WriteOutput(TOutputFile& out, const QByteArray& content) {
    try {
        out.Write(content);
        return 0;
    } catch (const EAbort&) {
        return CliInterrupt::ExitStatus;
    } catch (const EAppError& e) {
        QTextStream(stderr) << e.message() << '\n';
        return 1;
    }
}
