#include "ReportTestSupport.h"

#include "support/QtPrinters.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
struct CliResult {
    int code;
    QString out;
    QString err;
};

CliResult RunCli(const QStringList& args) {
    QProcess p;
    p.start(TAMVIK_CLI_PATH, args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

int PdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    return static_cast<int>(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "));
}

TEST(ReportCli, ReportAndOverviewWritePdfFiles) {
    ReportDatabase data;
    const qint64 id = data.AddSeries({});
    data.AddSamples(id, 300);
    ReportDatabase::Series loss;
    loss.param_id = 12;
    const qint64 lossId = data.AddSeries(loss);
    data.db.reset(); // the file is complete and free

    const QString pdf = data.dir.path() + "/report.pdf";
    CliResult r = RunCli({"report", data.path, QString::number(id), "--pdf", pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("frReport: ")) << r.out.toStdString();
    const int pages = r.out.section(' ', 1).trimmed().toInt();
    EXPECT_GE(pages, 3);
    EXPECT_EQ(PdfPages(pdf), pages);

    r = RunCli({"report", data.path, QString::number(lossId), "--pdf", pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), "frReport1: 1");

    const QString overview = data.dir.path() + "/overview.pdf";
    r = RunCli({"overview", data.path, "--pdf", overview});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), "2 series, 1 pages");
    EXPECT_EQ(PdfPages(overview), 1);
    // The node and order options of the listing.
    r = RunCli({"overview", data.path, "--node", "Összes/Kovács és Társa Kft.", "--sort", "head_date DESC", "--pdf",
                overview});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), "2 series, 1 pages");
    r = RunCli({"overview", data.path, "--node", "Összes/Senki", "--pdf", overview});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());

    // Failures: an unknown series, a missing file, no output named.
    EXPECT_EQ(RunCli({"report", data.path, "999", "--pdf", pdf}).code, 1);
    EXPECT_EQ(RunCli({"report", data.dir.path() + "/none.tvd", "1", "--pdf", pdf}).code, 1);
    EXPECT_EQ(RunCli({"report", data.path, "1"}).code, 2);
}
} // namespace
