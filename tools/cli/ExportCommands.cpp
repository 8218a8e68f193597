// tamvik-cli export: the samples of one stored series as a CSV file for spreadsheets.
#include "CliCommand.h"
#include "CliCsv.h"
#include "CliInterrupt.h"
#include "CliJobDatabase.h"
#include "CliOutput.h"
#include "ReadOnlyCopy.h"

#include "reports/SeriesCsv.h"

#include <QTextStream>

namespace {
int Export(const QCommandLineParser& args) {
    const QString named = args.value(QStringLiteral("csv"));
    const qint64 id = HeaderIdArgument(args);
    const TCsvFormat format = CsvFormatOption(args);
    const QString file = CliJobDb::Absolute(args.positionalArguments()[0]);
    std::optional<TOutputFile> out;
    // The output is opened before the job database is copied, so an output problem ends the
    // command before the database file is touched; any nonzero status from OpenOutput is returned
    // unchanged.
    if (const int status = OpenOutput(out, CliJobDb::Absolute(named), {file}, args.isSet(QStringLiteral("force"))))
        return status;
    try {
        // Leaving the try block, whether by return or by exception, destroys the copy and so
        // removes the working copy.
        ReadOnlyCopy copy(file);
        const TSeriesSamples samples = ReadSeriesSamples(copy.Connection(), id);
        if (const int status = WriteOutput(*out, SeriesCsv(samples.series, samples.tunit, samples.punit, format)))
            return status;
        // Prints the option value as it was given, not its absolute path, followed by the number
        // of samples in the series.
        QTextStream(stdout) << named << ": " << samples.series.size() << " sor\n";
        return 0;
    } catch (const EAbort&) {
        // An abort maps to the shared interrupt exit status; any other application error goes
        // through Fail.
        return CliInterrupt::ExitStatus;
    } catch (const EAppError& e) {
        return CliJobDb::Fail(e.message());
    }
}

const CliCommand::Add kExport{
    {.name = "export",
     .usage = "export FILE.tvd HEADER_ID --csv OUT.csv [--separator S] [--decimal D] [--force]",
     .description = "write the samples of a series as a CSV file",
     .arguments = {kJobDatabaseArgument, kHeaderIdArgument},
     .options = {CliOption::Value("csv", "OUT.csv", "the CSV file to write").Files("*.csv").Required(),
                 kSeparatorOption, kDecimalOption, kForceOption},
     .run = Export}};
} // namespace
