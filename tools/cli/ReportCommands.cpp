// tamvik-cli report and overview: the printed reports of a job database as PDF files.
#include "CliCommand.h"
#include "CliCsv.h"
#include "CliInterrupt.h"
#include "CliJobDatabase.h"
#include "CliListing.h"
#include "CliOutput.h"
#include "ReadOnlyCopy.h"

#include "browser/HeaderGrid.h"
#include "jobdb/DbQuery.h"
#include "jobdb/JobDatabase.h"
#include "reports/OverviewReport.h"
#include "reports/ReportEngine/ReportVariables.h"
#include "reports/ReportOptions.h"
#include "reports/SeriesReport.h"
#include "reports/ui/SeriesCharts.h"

#include <QTextStream>

namespace {
// The absolute path of an option's file; empty when the option is not given.
QString AbsoluteOption(const QCommandLineParser& args, const QString& name) {
    // An absent option stays empty, so callers can still tell whether it was given; the pdf-or-csv
    // check in Overview relies on this.
    const QString path = args.value(name);
    return path.isEmpty() ? path : CliJobDb::Absolute(path);
}

int Report(const QCommandLineParser& args) {
    QTextStream err(stderr);
    // named keeps the option as typed for the summary line; pdf is the absolute path that is
    // opened.
    const QString named = args.value(QStringLiteral("pdf"));
    const QString pdf = AbsoluteOption(args, QStringLiteral("pdf"));
    const qint64 id = HeaderIdArgument(args);
    const QString logo = AbsoluteOption(args, QStringLiteral("logo"));
    const QString file = CliJobDb::Absolute(args.positionalArguments()[0]);
    std::optional<TOutputFile> out;
    // The output is opened before the job database is copied, so an output problem ends the
    // command first.
    if (const int status = OpenOutput(out, pdf, {file}, args.isSet(QStringLiteral("force"))))
        return status;
    try {
        ReadOnlyCopy copy(file);
        TSeriesReport report(copy.Connection(), id);
        // The charts are built from the report before its pages. Because kReport sets charts, main
        // creates a QApplication for them.
        const TSeriesCharts charts(report);
        TReportOptions options = LoadReportOptions();
        // --logo replaces the stored logo only in this local copy of the options.
        if (!logo.isEmpty())
            options.Logo = logo;
        const TPreparedReport pages =
            BuildReportWithCharts(report, charts.Charts(), options, TReportVariables::Instance());
        // A notice from the build goes to standard error and does not change the exit status.
        if (!pages.notice.isEmpty())
            err << pages.notice << '\n';
        WritePreparedReportPdf(pages, *out);
        QTextStream(stdout) << named << ": " << pages.pages.size() << " oldal\n";
        return 0;
    } catch (const EAbort&) {
        return CliInterrupt::ExitStatus;
    } catch (const EAppError& e) {
        err << e.message() << '\n';
        return 1;
    }
}

int Overview(const QCommandLineParser& args) {
    QTextStream err(stderr);
    const QString pdf = AbsoluteOption(args, QStringLiteral("pdf"));
    const QString csv = AbsoluteOption(args, QStringLiteral("csv"));
    // Exactly one output is allowed. "--pdf a.pdf --csv b.csv" makes both non-empty and giving
    // neither makes both empty; either case throws a usage error, which main turns into the
    // command's usage message.
    if (pdf.isEmpty() == csv.isEmpty())
        throw ECliUsage(QStringLiteral("name one output: --pdf OUT.pdf or --csv OUT.csv"));
    // The format is read even for PDF output, where only the CSV branch uses it.
    const TCsvFormat format = CsvFormatOption(args);
    const QString node = args.value(QStringLiteral("node"));
    const QString sort = args.value(QStringLiteral("sort"));
    const QString order = args.value(QStringLiteral("order"));
    const QString file = CliJobDb::Absolute(args.positionalArguments()[0]);
    std::optional<TOutputFile> out;
    if (const int status = OpenOutput(out, pdf.isEmpty() ? csv : pdf, {file}, args.isSet(QStringLiteral("force"))))
        return status;
    try {
        // The series as the job database window lists them for the node, in its order.
        ReadOnlyCopy copy(file);
        // results and prufParams are opened whole; headers is opened through OpenListedHeaders
        // with the node, sort and order options, so only the listed series come in.
        DbQuery results(&copy.Connection(), {QStringLiteral("select * from results")});
        DbQuery prufParams(&copy.Connection(), {QStringLiteral("select * from PrufParams")});
        DbQuery headers(&copy.Connection(), HeaderQueryLines());
        results.Open();
        prufParams.Open();
        OpenListedHeaders(copy.Connection(), headers, node, sort, order);
        if (!csv.isEmpty()) {
            // The CSV bytes use the separator from the same format that formatted the table's
            // cells.
            if (const int status =
                    WriteOutput(*out, CsvBytes(OverviewTable(headers, results, prufParams, format), format.separator)))
                return status;
            // The count is the listed series, not the rows of the whole headers table.
            QTextStream(stdout) << headers.RecordCount() << " series\n";
            return 0;
        }
        const TPreparedReport pages =
            BuildOverviewReport(headers, results, prufParams, LoadReportOptions(), TReportVariables::Instance());
        if (!pages.notice.isEmpty())
            err << pages.notice << '\n';
        WritePreparedReportPdf(pages, *out);
        QTextStream(stdout) << headers.RecordCount() << " series, " << pages.pages.size() << " pages\n";
        return 0;
    } catch (const EAbort&) {
        return CliInterrupt::ExitStatus;
    } catch (const EAppError& e) {
        err << e.message() << '\n';
        return 1;
    }
}

// paints and charts are both set, so main starts a QApplication and uses the offscreen platform
// unless QT_QPA_PLATFORM is set.
const CliCommand::Add kReport{
    {.name = "report",
     .usage = "report FILE.tvd HEADER_ID --pdf OUT.pdf [--logo FILE] [--force]",
     .description = "write the report of a series as PDF",
     .arguments = {kJobDatabaseArgument, kHeaderIdArgument},
     .options = {CliOption::Value("pdf", "OUT.pdf", "the PDF file to write").Files("*.pdf").Required(),
                 CliOption::Value("logo", "FILE", "the picture printed as the logo of the report").Files("*"),
                 kForceOption},
     .run = Report,
     .paints = true,
     .charts = true}};
// Only paints is set, so main starts a QGuiApplication. Neither --pdf nor --csv is Required here,
// because Overview checks that exactly one is given.
const CliCommand::Add kOverview{
    {.name = "overview",
     .usage = "overview FILE.tvd [--node PATH] [--sort ORDER] [--order name,date,project] "
              "(--pdf OUT.pdf | --csv OUT.csv [--separator S] [--decimal D]) [--force]",
     .description = "write the overview of a job database's series as PDF or CSV",
     .arguments = {kJobDatabaseArgument},
     .options = {kNodeOption, kSortOption, kGroupOrderOption,
                 CliOption::Value("pdf", "OUT.pdf", "write the printed overview to this PDF file").Files("*.pdf"),
                 CliOption::Value("csv", "OUT.csv", "write its columns to this CSV file").Files("*.csv"),
                 kSeparatorOption, kDecimalOption, kForceOption},
     .run = Overview,
     .paints = true}};
} // namespace
