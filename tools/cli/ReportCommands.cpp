// tamvik-cli report and overview: the printed reports of a job database as PDF files.
#include "CliCommand.h"
#include "ReadOnlyCopy.h"

#include "jobdb/DbQuery.h"
#include "reports/OverviewReport.h"
#include "reports/ReportEngine/ReportVariables.h"
#include "reports/ReportOptions.h"
#include "reports/SeriesReport.h"

#include <QFileInfo>
#include <QTextStream>

namespace {
// Takes "--pdf OUT" out of the arguments; empty when it is missing.
QString TakePdf(QStringList& args) {
    const qsizetype at = args.indexOf(QStringLiteral("--pdf"));
    if (at < 0 || at + 1 >= args.size())
        return QString();
    const QString out = QFileInfo(args[at + 1]).absoluteFilePath();
    args.remove(at, 2);
    return out;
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
    if (args.size() != 1 || pdf.isEmpty()) {
        err << "usage: tamvik-cli overview FILE.tvd --pdf OUT.pdf\n";
        return 2;
    }
    try {
        ReadOnlyCopy copy(QFileInfo(args[0]).absoluteFilePath());
        DbQuery headers(&copy.Connection(), OverviewHeaderQueryLines());
        headers.Open();
        const TPreparedReport pages = BuildOverviewReport(headers, TReportVariables::Instance());
        WritePreparedReportPdf(pages, pdf);
        QTextStream(stdout) << headers.RecordCount() << " series, " << pages.pages.size() << " pages\n";
        return 0;
    } catch (const EAppError& e) {
        err << e.message() << '\n';
        return 1;
    }
}

const CliCommand::Add kReport{{"report", "report FILE.tvd HEADER_ID --pdf OUT.pdf", Report, true}};
const CliCommand::Add kOverview{{"overview", "overview FILE.tvd --pdf OUT.pdf", Overview, true}};
} // namespace
