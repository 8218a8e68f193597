// tamvik-cli report and overview: the printed reports of a job database as PDF files.
#include "CliCommand.h"
#include "ReadOnlyCopy.h"

#include "browser/HeaderGrid.h"
#include "jobdb/DbQuery.h"
#include "jobdb/JobDatabase.h"
#include "reports/OverviewReport.h"
#include "reports/ReportEngine/ReportVariables.h"
#include "reports/ReportOptions.h"
#include "reports/SeriesReport.h"

#include <QFileInfo>
#include <QTextStream>

namespace {
// Takes "--name value" out of the arguments; empty when it is missing.
QString TakeOption(QStringList& args, const QString& name) {
    const qsizetype at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size())
        return QString();
    const QString value = args[at + 1];
    args.remove(at, 2);
    return value;
}

// Takes "--pdf OUT" out of the arguments, as an absolute path; empty when it is missing.
QString TakePdf(QStringList& args) {
    const QString out = TakeOption(args, QStringLiteral("--pdf"));
    return out.isEmpty() ? out : QFileInfo(out).absoluteFilePath();
}

int Report(const QStringList& arguments) {
    QTextStream err(stderr);
    QStringList args = arguments;
    const QString pdf = TakePdf(args);
    bool idOk = false;
    const qint64 id = args.size() == 2 ? args[1].toLongLong(&idOk) : 0;
    if (!idOk || pdf.isEmpty()) {
        err << "usage: tamvik-cli report FILE.tvd HEADER_ID --pdf OUT.pdf\n";
        return 2;
    }
    try {
        ReadOnlyCopy copy(QFileInfo(args[0]).absoluteFilePath());
        TSeriesReport report(copy.Connection(), id);
        const TPreparedReport pages = report.Build(LoadReportOptions(), TReportVariables::Instance());
        WritePreparedReportPdf(pages, pdf);
        QTextStream(stdout) << report.Layout().name << ": " << pages.pages.size() << '\n';
        return 0;
    } catch (const EAppError& e) {
        err << e.message() << '\n';
        return 1;
    }
}

int Overview(const QStringList& arguments) {
    QTextStream err(stderr);
    QStringList args = arguments;
    const QString pdf = TakePdf(args);
    const QString node = TakeOption(args, QStringLiteral("--node"));
    const QString sort = TakeOption(args, QStringLiteral("--sort"));
    const QString order = TakeOption(args, QStringLiteral("--order"));
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--")) || pdf.isEmpty()) {
        err << "usage: tamvik-cli overview FILE.tvd [--node PATH] [--sort ORDER] [--order name,date,project] "
               "--pdf OUT.pdf\n";
        return 2;
    }
    try {
        // The series as the job database window lists them for the node, in its order.
        ReadOnlyCopy copy(QFileInfo(args[0]).absoluteFilePath());
        DbQuery results(&copy.Connection(), {QStringLiteral("select * from results")});
        DbQuery prufParams(&copy.Connection(), {QStringLiteral("select * from PrufParams")});
        DbQuery headers(&copy.Connection(), HeaderQueryLines());
        results.Open();
        prufParams.Open();
        OpenListedHeaders(copy.Connection(), headers, node, sort, order);
        const TPreparedReport pages =
            BuildOverviewReport(headers, results, prufParams, TReportVariables::Instance());
        WritePreparedReportPdf(pages, pdf);
        QTextStream(stdout) << headers.RecordCount() << " series, " << pages.pages.size() << " pages\n";
        return 0;
    } catch (const EAppError& e) {
        err << e.message() << '\n';
        return 1;
    }
}

const CliCommand::Add kReport{{"report", "report FILE.tvd HEADER_ID --pdf OUT.pdf", Report, true}};
const CliCommand::Add kOverview{{"overview",
                                  "overview FILE.tvd [--node PATH] [--sort ORDER] [--order name,date,project] "
                                  "--pdf OUT.pdf",
                                  Overview, true}};
} // namespace
