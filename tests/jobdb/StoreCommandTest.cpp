#include "StoreTestSupport.h"

#include "device/TransferImage.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {
struct CliRun {
    int exitCode = -1;
    QString out, err;
};

CliRun RunCli(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAMVIK_CLI_PATH), args);
    CliRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray Content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StoreCommand : public ::testing::Test {
protected:
    void SetUp() override {
        job = dir.filePath("auftrag.tvd");
        const CliRun made = RunCli({"new", job});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        SetLines(info);
    }
    QString Image() {
        const QString path = dir.filePath("image.bin");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BuildTransferImage(info));
        return path;
    }
    int Count(const QString& sql) { return DbConnection(job).SelectValue(sql).toInt(); }

    QTemporaryDir dir;
    QString job;
    TXxInformation info;
};

TEST_F(StoreCommand, EverySeriesStoredAndSaved) {
    AddGoodSeries(info, 3);
    AddGoodSeries(info, 2).MasTP = 'A';
    const CliRun r = RunCli({"store", Image(), job});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "[1] Adatok tárolása (blokk 1)\n[1] Adatok tárolása (blokk 2)\n");
    EXPECT_EQ(Count("select count(*) from headers"), 2);
    EXPECT_EQ(Count("select count(*) from data"), 5);
    EXPECT_EQ(Count("select count(*) from data where press_value < 0"), 2);
    EXPECT_EQ(DbConnection(job).SelectValue("select line1 from headers").toString(), "Szerelő Kft.");
}

TEST_F(StoreCommand, FailedSeriesGiveStatus2AndTheOthersAreSaved) {
    AddGoodSeries(info, 3);
    AddGoodSeries(info, 3).PressSoll = "100 "; // a trailing blank
    const CliRun r = RunCli({"store", Image(), job});
    ASSERT_EQ(r.exitCode, 2) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << r.out.toStdString();
    EXPECT_EQ(lines[0], "[1] Adatok tárolása (blokk 1)");
    EXPECT_EQ(lines[1], "[2] Adatok tárolása (blokk 2)");
    const QString prefix = "[1]   biztonsági mentés ";
    ASSERT_TRUE(lines[2].startsWith(prefix));
    const QString rescue = lines[2].mid(prefix.size()).chopped(QStringLiteral(" elkészült.").size());
    EXPECT_TRUE(rescue.startsWith(qEnvironmentVariable("TAMVIK_HOME") + "/MR")) << rescue.toStdString();
    EXPECT_TRUE(Content(rescue).contains("press_soll:100  \r\n"));
    EXPECT_EQ(lines[3], "[2]   VIGYÁZAT! egyes adatokat nem lehetett menteni.");
    EXPECT_EQ(lines[4], "[2]   FONTOS: Figyeljen az [2] mérési sor(ok)ra az átviteli jegyzokönyvben.");
    EXPECT_EQ(Count("select count(*) from headers"), 1);
    EXPECT_EQ(Count("select count(*) from data"), 3);
}

TEST_F(StoreCommand, OtherFailuresLeaveTheFileAsItWas) {
    AddGoodSeries(info, 3);
    AddGoodSeries(info, 1).RDM = "12.5"; // fails, and its rescue file cannot be made
    const QByteArray before = Content(job);

    QFile broken(dir.filePath("broken.bin"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(BuildTransferImage(info).left(300)); // ends inside the first series
    broken.close();
    CliRun r = RunCli({"store", broken.fileName(), job});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("TXxTable")) << r.err.toStdString();
    EXPECT_EQ(Content(job), before);

    // The data folder is a file: the rescue file cannot be written, and storing ends at once.
    const QString notAFolder = dir.filePath("home-is-a-file");
    QFile(notAFolder).open(QIODevice::WriteOnly);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAMVIK_HOME", notAFolder);
    r = RunCli({"store", Image(), job}, env);
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith("[2] Adatok tárolása (blokk 2)\n")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("A biztonsági mentés nem írható")) << r.err.toStdString();
    EXPECT_EQ(Content(job), before);
    EXPECT_EQ(Count("select count(*) from headers"), 0);

    r = RunCli({"store", Image(), dir.filePath("missing.tvd")});
    EXPECT_EQ(r.exitCode, 1);
    r = RunCli({"store", Image()});
    EXPECT_EQ(r.exitCode, 1);
}
} // namespace
