// tamvik-cli export: the samples of one stored series as a CSV file for spreadsheets.
#include "CliArgs.h"
#include "CliCommand.h"
#include "CliInterrupt.h"
#include "CliJobDatabase.h"
#include "CliOutput.h"
#include "ReadOnlyCopy.h"

#include "reports/SeriesCsv.h"

#include <QFileInfo>
#include <QTextStream>

namespace {
const char* const kUsage = "export FILE.tvd HEADER_ID --csv OUT.csv [--separator S] [--decimal D] [--force]";

int Export(const QStringList& arguments) {
    QStringList args = arguments;
    const QString named = TakeOption(args, QStringLiteral("--csv"));
    const QString separator = TakeOption(args, QStringLiteral("--separator"));
    const QString decimal = TakeOption(args, QStringLiteral("--decimal"));
    const bool force = TakeForce(args);
    bool idOk = false;
    const qint64 id = args.size() == 2 ? args[1].toLongLong(&idOk) : 0;
    if (!idOk || named.isEmpty())
        return CliJobDb::UsageFail(QStringLiteral("usage: tamvik-cli %1").arg(QString::fromUtf8(kUsage)));
    TCsvFormat format;
    try {
        format = TCsvFormat::WithOverrides(separator, decimal);
    } catch (const EAppError& e) {
        return CliJobDb::UsageFail(e.message());
    }
    const QString file = QFileInfo(args[0]).absoluteFilePath();
    std::optional<TOutputFile> out;
    if (const int status = OpenOutput(out, QFileInfo(named).absoluteFilePath(), {file}, force))
        return status;
    try {
        ReadOnlyCopy copy(file);
        const TSeriesSamples samples = ReadSeriesSamples(copy.Connection(), id);
        if (const int status = WriteOutput(*out, SeriesCsv(samples.series, samples.tunit, samples.punit, format)))
            return status;
        QTextStream(stdout) << named << ": " << samples.series.size() << " sor\n";
        return 0;
    } catch (const EAbort&) {
        return CliInterrupt::ExitStatus;
    } catch (const EAppError& e) {
        return CliJobDb::Fail(e.message());
    }
}

const CliCommand::Add kExport{{"export", kUsage, "write the samples of a series as a CSV file", Export}};
} // namespace
