// tamvik-cli report and overview: the printed reports of a job database as PDF files.
#include "CliArgs.h"
#include "CliCommand.h"
#include "CliInterrupt.h"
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

#include <QFileInfo>
#include <QTextStream>

namespace {
// Takes "--pdf OUT" out of the arguments, as an absolute path; empty when it is missing.
QString TakePdf(QStringList& args) {
    const QString out = TakeOption(args, QStringLiteral("--pdf"));
    return out.isEmpty() ? out : QFileInfo(out).absoluteFilePath();
}

int Report(const QStringList& arguments) {
    QTextStream err(stderr);
    QStringList args = arguments;
    const QString named = TakeOption(args, QStringLiteral("--pdf"));
    const QString pdf = named.isEmpty() ? named : QFileInfo(named).absoluteFilePath();
    const QString logo = TakeOption(args, QStringLiteral("--logo"));
    const bool force = TakeForce(args);
    bool idOk = false;
    const qint64 id = args.size() == 2 ? args[1].toLongLong(&idOk) : 0;
    if (!idOk || pdf.isEmpty()) {
        err << "usage: tamvik-cli report FILE.tvd HEADER_ID --pdf OUT.pdf [--logo FILE] [--force]\n";
        return 2;
    }
    const QString file = QFileInfo(args[0]).absoluteFilePath();
    std::optional<TOutputFile> out;
    if (const int status = OpenOutput(out, pdf, {file}, force))
        return status;
    try {
        ReadOnlyCopy copy(file);
        TSeriesReport report(copy.Connection(), id);
        const TSeriesCharts charts(report);
        TReportOptions options = LoadReportOptions();
        if (!logo.isEmpty())
            options.Logo = QFileInfo(logo).absoluteFilePath();
        const TPreparedReport pages =
            BuildReportWithCharts(report, charts.Charts(), options, TReportVariables::Instance());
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

const char* const kOverviewUsage = "overview FILE.tvd [--node PATH] [--sort ORDER] [--order name,date,project] "
                                   "(--pdf OUT.pdf | --csv OUT.csv [--separator S] [--decimal D]) [--force]";

int Overview(const QStringList& arguments) {
    QTextStream err(stderr);
    QStringList args = arguments;
    const QString pdf = TakePdf(args);
    const QString csvNamed = TakeOption(args, QStringLiteral("--csv"));
    const QString csv = csvNamed.isEmpty() ? csvNamed : QFileInfo(csvNamed).absoluteFilePath();
    const QString separator = TakeOption(args, QStringLiteral("--separator"));
    const QString decimal = TakeOption(args, QStringLiteral("--decimal"));
    const QString node = TakeOption(args, QStringLiteral("--node"));
    const QString sort = TakeOption(args, QStringLiteral("--sort"));
    const QString order = TakeOption(args, QStringLiteral("--order"));
    const bool force = TakeForce(args);
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--")) || pdf.isEmpty() == csv.isEmpty()) {
        err << "usage: tamvik-cli " << kOverviewUsage << '\n';
        return 2;
    }
    TCsvFormat format;
    try {
        format = TCsvFormat::WithOverrides(separator, decimal);
    } catch (const EAppError& e) {
        err << e.message() << '\n';
        return 2;
    }
    const QString file = QFileInfo(args[0]).absoluteFilePath();
    std::optional<TOutputFile> out;
    if (const int status = OpenOutput(out, pdf.isEmpty() ? csv : pdf, {file}, force))
        return status;
    try {
        // The series as the job database window lists them for the node, in its order.
        ReadOnlyCopy copy(file);
        DbQuery results(&copy.Connection(), {QStringLiteral("select * from results")});
        DbQuery prufParams(&copy.Connection(), {QStringLiteral("select * from PrufParams")});
        DbQuery headers(&copy.Connection(), HeaderQueryLines());
        results.Open();
        prufParams.Open();
        OpenListedHeaders(copy.Connection(), headers, node, sort, order);
        if (!csv.isEmpty()) {
            if (const int status =
                    WriteOutput(*out, CsvBytes(OverviewTable(headers, results, prufParams, format), format.separator)))
                return status;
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

const CliCommand::Add kReport{{"report", "report FILE.tvd HEADER_ID --pdf OUT.pdf [--logo FILE] [--force]",
                               "write the report of a series as PDF", Report, true, true}};
const CliCommand::Add kOverview{
    {"overview", kOverviewUsage, "write the overview of a job database's series as PDF or CSV", Overview, true}};
} // namespace
