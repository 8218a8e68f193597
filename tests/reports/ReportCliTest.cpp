#include "ReportTestSupport.h"

#include "common/Csv.h"
#include "jobdb/OutputFile.h"
#include "support/ChildProcess.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstring>

namespace {
struct CliResult {
    int code;
    QString out;
    QString err;
};

CliResult RunCli(const QStringList& args,
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    TChildProcess p;
    p.setProcessEnvironment(environment);
    p.start(TAMVIK_CLI_PATH, args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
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
    // What was written, in words.
    ASSERT_TRUE(r.out.startsWith(pdf + ": ") && r.out.trimmed().endsWith(" oldal")) << r.out.toStdString();
    const int pages = r.out.section(' ', 1, 1).toInt();
    EXPECT_GE(pages, 3);
    EXPECT_EQ(PdfPages(pdf), pages);

    r = RunCli({"report", data.path, QString::number(lossId), "--pdf", pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), pdf + ": 1 oldal");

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

// report --logo prints that picture for one report; one that cannot be printed gives the
// program's logo and one line on standard error. Without it the INI file's logo (a copy in the
// data folder) prints, also on the overview, whose PDF names the options' tester as its author.
TEST(ReportCli, ReportLogoAndTheOptionsLogoAndTester) {
    ReportDatabase data;
    const qint64 id = data.AddSeries({});
    data.AddSamples(id, 10);
    data.db.reset();
    const QString pdf = data.dir.path() + "/report.pdf";
    const QString picture = data.dir.path() + "/ceg.png";
    QImage image(300, 60, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(picture));

    CliResult r = RunCli({"report", data.path, QString::number(id), "--pdf", pdf, "--logo", picture});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(PdfImages(FileBytes(pdf)), QStringList{"300x60"});

    const QString missing = data.dir.path() + "/nincs.png";
    r = RunCli({"report", data.path, QString::number(id), "--logo", missing, "--pdf", pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(PdfImages(FileBytes(pdf)), QStringList());
    QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return !line.startsWith("A "); }); // Qt's own notes
    EXPECT_EQ(lines, QStringList{QString("A kép nem olvasható: %1 (No such file or directory). A jegyzőkönyv a "
                                         "program saját logójával készül.")
                                     .arg(missing)});

    // The options of the program's home (the test's own TAMVIK_HOME, which tamvik-cli inherits).
    const QString home = qEnvironmentVariable("TAMVIK_HOME");
    ASSERT_FALSE(home.isEmpty());
    struct Restore { // the other tests of this process find the home as it was
        QString home;
        ~Restore() {
            QFile::remove(home + "/Tamvik.INI");
            QFile::remove(home + "/logo.png");
        }
    } restore{home};
    QFile::remove(home + "/logo.png");
    ASSERT_TRUE(QFile::copy(picture, home + "/logo.png"));
    QFile ini(home + "/Tamvik.INI");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QString("[Ident]\nVizsgáló személy=Kiss Ádám\nLogo=logo.png\n").toUtf8());
    ini.close();
    r = RunCli({"report", data.path, QString::number(id), "--pdf", pdf, "--force"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(PdfImages(FileBytes(pdf)), QStringList{"300x60"});
    const QString overview = data.dir.path() + "/overview.pdf";
    r = RunCli({"overview", data.path, "--pdf", overview});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray bytes = FileBytes(overview);
    EXPECT_EQ(PdfImages(bytes), QStringList{"300x60"});
    EXPECT_EQ(XmpValues(PdfXmp(bytes)).value("dc:creator"), "Kiss Ádám");
    EXPECT_EQ(XmpValues(PdfXmp(bytes)).value("pdfaid:part"), "1");
}

TEST(ReportCli, CommandsRunWithoutADisplay) {
    ReportDatabase data;
    const qint64 id = data.AddSeries({});
    data.AddSamples(id, 10);
    data.db.reset();
    const QString pdf = data.dir.path() + "/report.pdf";
    // A platform that does not exist stops any GUI application at its start: the commands that do
    // not draw must not make one. Those that draw choose the offscreen platform when none is set.
    const struct {
        const char* platform;
        QStringList args;
    } cases[] = {
        {"no-such-platform", {"evaluate", data.path, QString::number(id)}},
        {"no-such-platform", {"list", data.path}},
        {"no-such-platform", {"info", data.path}},
        {"", {"report", data.path, QString::number(id), "--pdf", pdf}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("QT_QPA_PLATFORM", c.platform);
        const CliResult r = RunCli(c.args, environment);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
    }
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

// Standard error without Qt's own notes (a paint command runs a GUI application).
QString Message(const CliResult& r) {
    QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return line.startsWith("QStandardPaths: "); });
    return lines.join('\n');
}

QByteArray Content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ReportCli, PdfIsNotWrittenOverTheInputAJobDatabaseOrAHeldFile) {
    ReportDatabase data;
    const qint64 id = data.AddSeries({});
    data.AddSamples(id, 20);
    data.db.reset();
    const QByteArray job = Content(data.path);
    const QString other = data.dir.path() + "/other.tvd";
    ASSERT_TRUE(QFile::copy(data.path, other));

    // A slip of the finger: the job database itself, or another one, as the PDF.
    CliResult r = RunCli({"report", data.path, QString::number(id), "--pdf", data.path});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("A kimeneti fájl azonos a bemeneti fájllal: " + data.path)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("--force")) << r.err.toStdString();
    r = RunCli({"overview", data.path, "--pdf", other});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("A kimeneti fájl egy adatbank: " + other)) << r.err.toStdString();

    // Another process holds it as a job database window would.
    TChildProcess holder;
    holder.start(TAMVIK_CLI_TEST_PATH, {"test-hold", other, "0"});
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    ASSERT_TRUE(holder.readLine().startsWith("ready"));
    r = RunCli({"overview", data.path, "--pdf", other});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Message(r).startsWith("Adatok blokkolva (HASZNÁLATBAN)!")) << r.err.toStdString();
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(60000));

    EXPECT_EQ(Content(data.path), job);
    EXPECT_EQ(Content(other), job);
    EXPECT_EQ(QDir(data.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // When the user insists.
    r = RunCli({"overview", data.path, "--pdf", other, "--force"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(PdfPages(other), 1);
}

TEST(ReportCli, PdfIntoAMissingFolderNamesTheCause) {
    ReportDatabase data;
    data.AddSeries({});
    data.db.reset();
    const QString pdf = data.dir.path() + "/missing/out.pdf";
    CliResult r = RunCli({"overview", data.path, "--pdf", pdf});
    EXPECT_EQ(r.code, 1);
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOENT));
    EXPECT_EQ(Message(r), QString("A fájl nem írható: %1 (%2)").arg(pdf, reason));
}

TEST(ReportCli, ChartDrawsTheSeriesChartAsTheReportPrintsIt) {
    ReportDatabase data;
    const qint64 standard = data.AddSeries({});
    data.AddSamples(standard, 50);
    ReportDatabase::Series loss;
    loss.param_id = 12;
    loss.lost_quant = 3.0;
    const qint64 lossId = data.AddSeries(loss);
    ReportDatabase::Series device;
    device.param_id = 8;
    const qint64 deviceId = data.AddSeries(device);
    data.db.reset();

    // By default at the size of the layout's picture: 730 x 530 in the standard layout.
    const QString png = data.dir.path() + "/chart.png";
    CliResult r = RunCli({"chart", data.path, QString::number(standard), "--png", png});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), png + ": 730 x 530");
    QImage image(png);
    EXPECT_EQ(image.size(), QSize(730, 530));
    // Both curves, and no track line: the printed chart has none.
    auto count = [&image](QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    };
    EXPECT_GT(count(qRgb(255, 0, 0)), 100);
    EXPECT_GT(count(qRgb(0, 0, 255)), 100);

    // At a size of one's own.
    r = RunCli({"chart", data.path, QString::number(standard), "--png", png, "--width", "400", "--height", "300"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(png).size(), QSize(400, 300));

    // The bar chart as vector graphics, with the bands of its kind, at the picture's full size.
    const QString svg = data.dir.path() + "/chart.svg";
    r = RunCli({"chart", data.path, QString::number(lossId), "--svg", svg});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray content = Content(svg);
    EXPECT_TRUE(content.contains("<svg")) << content.left(200).toStdString();
    EXPECT_TRUE(content.contains("viewBox=\"0 0 738 438\"")) << content.left(400).toStdString();
    EXPECT_FALSE(content.contains("matrix(0.75"));                // drawn at its size, not at the 72-dpi scale
    EXPECT_TRUE(content.contains(">A vezetéket tömíteni kell<")); // the band of a 3 l/h loss

    // A device test prints no chart; a half-given size is refused.
    r = RunCli({"chart", data.path, QString::number(deviceId), "--png", png});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(Message(r).isEmpty());
    EXPECT_EQ(RunCli({"chart", data.path, QString::number(standard), "--png", png, "--width", "400"}).code, 2);
    EXPECT_EQ(RunCli({"chart", data.path, QString::number(standard), "--png", png, "--svg", svg}).code, 2);
}

TEST(ReportCli, EvaluatePrintsNullForValuesThatAreNotFinite) {
    ReportDatabase data;
    const qint64 id = data.AddSeries({});
    data.AddSamples(id, 20);
    data.db->Execute("update data set press_value = 1e999 where time_value = 0"); // +infinity
    data.db->Execute("update data set temp_value = -1e999 where time_value = 0"); // -infinity
    data.db.reset();
    const CliResult r = RunCli({"evaluate", data.path, QString::number(id)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    EXPECT_TRUE(json.object().value("pressbegin").isNull()) << r.out.toStdString();
    EXPECT_TRUE(json.object().value("tempbegin").isNull()) << r.out.toStdString();
    EXPECT_TRUE(json.object().value("pd").isNull()) << r.out.toStdString();
    EXPECT_TRUE(json.object().value("pressend").isDouble()) << r.out.toStdString();
}
} // namespace

namespace {
// The series' samples as CSV in the locale's format and with the user's overrides, read back.
TEST(ReportCli, ExportWritesTheSamplesAsCsvInTheLocalesFormat) {
    ReportDatabase data;
    const qint64 id = data.AddSeries({});
    data.AddSamples(id, 400);
    data.db.reset();
    const QString csv = data.dir.path() + "/samples.csv";
    struct Case {
        const char* locale;
        QStringList options;
        QChar separator;
        QString pressure; // the pressure of the second sample as the file has it
    };
    for (const Case& c : {Case{"hu_HU.UTF-8", {}, u';', "109,99"}, Case{"C", {}, u',', "109.99"},
                          Case{"hu_HU.UTF-8", {"--separator", "\\t", "--decimal", "."}, u'\t', "109.99"}}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", c.locale);
        const CliResult r =
            RunCli(QStringList{"export", data.path, QString::number(id), "--csv", csv} + c.options, environment);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, csv + ": 400 sor\n");
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << c.locale; // the column names come right after it
        const QList<QStringList> rows = ReadCsv(bytes, c.separator);
        ASSERT_EQ(rows.size(), 401) << c.locale;
        EXPECT_EQ(rows[0], (QStringList{"Ido [hh:mm:ss]", "Ido [s]", "Homérséklet [ºC]", "Nyomás [mbar]"}));
        EXPECT_EQ(rows[2], (QStringList{"00:00:10", "10", rows[2][2], c.pressure}));
        EXPECT_EQ(rows[400][0], "01:06:30");
        EXPECT_EQ(rows[400][1], "3990");
    }
}

TEST(ReportCli, ExportRefusesBadArgumentsAndProtectedOutputs) {
    ReportDatabase data;
    const qint64 id = data.AddSeries({});
    data.db.reset();
    const QString csv = data.dir.path() + "/samples.csv";
    EXPECT_EQ(RunCli({"export", data.path, QString::number(id)}).code, 2);
    EXPECT_EQ(RunCli({"export", data.path, QString::number(id), "--csv", csv, "--separator", ";;"}).code, 2);
    const CliResult unknown = RunCli({"export", data.path, "999999", "--csv", csv});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.contains("999999")) << unknown.err.toStdString();
    EXPECT_FALSE(QFile::exists(csv));
    // The job database itself is no place for a CSV file.
    const CliResult self = RunCli({"export", data.path, QString::number(id), "--csv", data.path});
    EXPECT_EQ(self.code, 1);
    EXPECT_TRUE(TOutputFile::IsJobDatabase(data.path));
}
} // namespace

namespace {
// The overview as CSV: a customer whose name holds the separator and quotes comes back whole.
TEST(ReportCli, OverviewWritesItsTableAsCsv) {
    ReportDatabase data;
    data.AddSeries({});
    data.db->Execute(QStringLiteral("update users set name = :n"), {{"n", "Kovács; \"Társa\""}});
    data.db.reset();
    const QString csv = data.dir.path() + "/overview.csv";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "hu_HU.UTF-8");
    const CliResult r = RunCli({"overview", data.path, "--csv", csv}, environment);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "1 series\n");
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = ReadCsv(file.readAll(), u';');
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].size(), 9);
    EXPECT_EQ(rows[1][3], "Kovács; \"Társa\"");
    // Both outputs at once, or neither, is a usage error.
    EXPECT_EQ(RunCli({"overview", data.path, "--csv", csv, "--pdf", csv + ".pdf"}).code, 2);
    EXPECT_EQ(RunCli({"overview", data.path}).code, 2);
}
} // namespace
