/*
 * Runs the command-line program as a child process against job databases in a temporary folder,
 * and checks its exit codes, output lines and stored rows. The fixture makes each job file with
 * the program's new command and keeps a TXxInformation; tests add series with AddGoodSeries, write
 * them with Image and pass the result to store. Exit code 0 means every series was saved, and 2
 * means some failed while the rest were saved (2 is also the usage error). 1 means the file was
 * left as it was, and 3 means a cancelled receive. When the build supplies a device simulator
 * path, further tests run receive against a simulated instrument.
 */
#include "StoreTestSupport.h"

#include "device/TransferImage.h"
#include "support/ChildProcess.h"
#include "support/Devsim.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {
// Result of one run; exitCode stays -1 on a timeout or an abnormal exit, and out and err stay
// empty on a timeout.
struct CliRun {
    int exitCode = -1;
    QString out, err;
};

// Waits up to 120 s; a crash gives -1 instead of the exit code Qt reports for it. Both streams are
// decoded as UTF-8.
CliRun RunCli(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    TChildProcess p;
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

// The whole file as bytes, or empty if it cannot be opened; comparing before and after shows
// whether a file was touched.
QByteArray Content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StoreCommand : public ::testing::Test {
protected:
    // Every test starts from a file made by the program itself, so the schema is the program's
    // own.
    void SetUp() override {
        job = dir.filePath("auftrag.tvd");
        const CliRun made = RunCli({"new", job});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        SetLines(info);
    }
    // Writes the image built from info at the time of the call, so tests must add their series
    // before calling it.
    QString Image() {
        const QString path = dir.filePath("image.bin");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BuildTransferImage(info));
        return path;
    }
    // Opens a new connection for each query, so it sees what the child process wrote.
    int Count(const QString& sql) { return DbConnection(job).SelectValue(sql).toInt(); }

    QTemporaryDir dir;
    QString job;
    TXxInformation info;
};

// Two series of 3 and 2 samples give two headers and five samples; the 2 samples of the 'A' series
// are stored as negative values.
TEST_F(StoreCommand, EverySeriesStoredAndSaved) {
    AddGoodSeries(info, 3);
    AddGoodSeries(info, 2).MasTP = 'A';
    const CliRun r = RunCli({"store", Image(), job});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Each stored block prints one line at level [1].
    EXPECT_EQ(r.out, "[1] Adatok tárolása (blokk 1)\n[1] Adatok tárolása (blokk 2)\n");
    EXPECT_EQ(Count("select count(*) from headers"), 2);
    EXPECT_EQ(Count("select count(*) from data"), 5);
    EXPECT_EQ(Count("select count(*) from data where press_value < 0"), 2);
    EXPECT_EQ(DbConnection(job).SelectValue("select line1 from headers").toString(), "Szerelő Kft.");
}

// A set pressure with a trailing blank fails that series alone. Its line is at level [2], followed
// by a rescue-file line at [1] and two warnings at [2], and only the first series, with its 3
// samples, is saved.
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
    // The rescue path is what remains after removing the prefix and the fixed ending. It must lie
    // in the MR place under the data folder and must hold the failing value.
    const QString rescue = lines[2].mid(prefix.size()).chopped(QStringLiteral(" elkészült.").size());
    EXPECT_TRUE(rescue.startsWith(qEnvironmentVariable("TAMVIK_HOME") + "/MR")) << rescue.toStdString();
    EXPECT_TRUE(Content(rescue).contains("press_soll:100  \r\n"));
    EXPECT_EQ(lines[3], "[2]   VIGYÁZAT! egyes adatokat nem lehetett menteni.");
    EXPECT_EQ(lines[4], "[2]   FONTOS: Figyeljen az [2] mérési sor(ok)ra az átviteli jegyzokönyvben.");
    EXPECT_EQ(Count("select count(*) from headers"), 1);
    EXPECT_EQ(Count("select count(*) from data"), 3);
}

// An image cut at 300 bytes ends inside the first series, so reading fails with exit 1 and an
// error naming TXxTable, and the job file stays the same byte for byte.
TEST_F(StoreCommand, OtherFailuresLeaveTheFileAsItWas) {
    AddGoodSeries(info, 3);
    AddGoodSeries(info, 1).RDM = "12.5"; // fails
    const QByteArray before = Content(job);

    QFile broken(dir.filePath("broken.bin"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(BuildTransferImage(info).left(300)); // ends inside the first series
    broken.close();
    CliRun r = RunCli({"store", broken.fileName(), job});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("TXxTable")) << r.err.toStdString();
    EXPECT_EQ(Content(job), before);

    // A missing target file gives exit 1; a missing argument gives exit 2 with a usage text on
    // stderr.
    r = RunCli({"store", Image(), dir.filePath("missing.tvd")});
    EXPECT_EQ(r.exitCode, 1);
    r = RunCli({"store", Image()});
    EXPECT_EQ(r.exitCode, 2); // a usage error
    EXPECT_TRUE(r.err.startsWith("tamvik-cli store: missing argument FILE.tvd")) << r.err.toStdString();
}
// The data folder is a file: the rescue file of the failing series cannot be written. That series
// fails alone, with the reason in its log line; the others are stored and saved.
TEST_F(StoreCommand, ARescueFileThatCannotBeWrittenFailsOnlyItsSeries) {
    // Series 2 fails on RDM, and its rescue file cannot be written because the data folder
    // variable names a plain file. Series 1 and 3, with 3 + 2 samples, are still saved.
    AddGoodSeries(info, 3);
    AddGoodSeries(info, 1).RDM = "12.5"; // not an integer: fails
    AddGoodSeries(info, 2);
    const QString notAFolder = dir.filePath("home-is-a-file");
    QFile(notAFolder).open(QIODevice::WriteOnly);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAMVIK_HOME", notAFolder);
    const CliRun r = RunCli({"store", Image(), job}, env);
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << r.out.toStdString();
    // The rescue failure appears as a level [2] line of series 2, and series 3 is still stored
    // after it.
    EXPECT_EQ(lines[1], "[2] Adatok tárolása (blokk 2)");
    EXPECT_TRUE(lines[2].startsWith("[2]   A biztonsági mentés nem írható: ")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "[1] Adatok tárolása (blokk 3)");
    EXPECT_EQ(Count("select count(*) from headers"), 2);
    EXPECT_EQ(Count("select count(*) from data"), 5);
}

// A version that no upgrade knows: `upgrade` and `store` name the cause, exit with 1 and leave the
// file as it was.
TEST_F(StoreCommand, AVersionThatIsMissingEmptyOrGarbageIsNamed) {
    AddGoodSeries(info, 1);
    const QString image = Image();
    struct Case {
        const char* statement;
        const char* message;
    };
    // Each case damages the version row. before is taken after the damage, so the check is that
    // neither command changes the damaged file.
    const Case cases[] = {
        {"delete from SysInfo", "HIBA! Az adatbank verziószáma hiányzik (SysInfo)."},
        {"update SysInfo set info = ''", "HIBA! Az adatbank verziószáma üres (SysInfo)."},
        {"update SysInfo set info = 'abc'", "HIBA! Ismeretlen adatbank-verzió (SysInfo): \"abc\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        DbConnection(job).Execute(QString::fromUtf8(c.statement));
        const QByteArray before = Content(job);
        for (const QStringList& args : {QStringList{"upgrade", job}, QStringList{"store", image, job}}) {
            SCOPED_TRACE(args[0].toStdString());
            const CliRun r = RunCli(args);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err, QString::fromUtf8(c.message) + "\n");
            // The damaged version text 'abc' may appear only in the error stream, not in the
            // output.
            EXPECT_FALSE(r.out.contains("abc"));
            EXPECT_EQ(Content(job), before);
        }
        // Restores a valid stamp, so the next case starts from a file that differs only by its own
        // damage.
        DbConnection(job).Execute("insert or replace into SysInfo (info_id, info) values (1, '2.200')");
    }
}

// A file stamped "2.200" without a column and a test kind that the upgrade adds is repaired by
// `upgrade`, not declared current; a store then keeps its series of test kind 48.
TEST_F(StoreCommand, UpgradeRepairsAFileStampedCurrentButIncomplete) {
    {
        // The block closes this connection before the program opens the file.
        DbConnection db(job);
        db.Execute("delete from PrufParams where param_id = 48");
        // Removes a column and a test kind while the 2.200 stamp stays.
        db.Execute("alter table headers drop column PKritSOLL");
    }
    // `store` does not convert: it names what is missing and leaves the file as it was.
    AddGoodSeries(info, 1);
    const QByteArray before = Content(job);
    // store lists what is missing from the stamped file and exits with 1 without writing.
    CliRun r = RunCli({"store", Image(), job});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Az adatok nincsenek átalakítva (SysInfo: \"2.200\"; hiányzik: headers.PKritSOLL, "
                     "PrufParams 48).\n");
    EXPECT_EQ(Content(job), before);

    // upgrade repairs the file and prints the resulting version.
    r = RunCli({"upgrade", job});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "2.200\n");
    EXPECT_EQ(Count("select count(*) from pragma_table_info('headers') where name = 'PKritSOLL'"), 1);
    EXPECT_EQ(Count("select count(*) from PrufParams where param_id = 48"), 1);
    // A second series with MasTP '8' and GasTP '6' is stored as test kind 48, whose row ("8", "6")
    // the upgrade restored. The first series is still in info, so the store makes two headers.
    TXxTable& t = AddGoodSeries(info, 2);
    t.MasTP = '8';
    t.GasTP = '6';
    r = RunCli({"store", Image(), job});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(Count("select count(*) from headers"), 2);
    EXPECT_EQ(Count("select count(*) from headers where param_id = 48"), 1);
}
} // namespace

#ifdef TAMVIK_DEVSIM_PATH
#include <QJsonDocument>

#include <csignal>

namespace {
// Builds the simulator's scenario as JSON with two series. With withBadSeries, a third series
// without an interval is appended, which the next test expects to fail storing.
QByteArray Scenario(bool withBadSeries) {
    QByteArray s = R"({"serial": "ZI0815", "lines": ["Brekstal Szerelő Kft.", "Fő utca 12.", "", "Tel. 1234"],
      "series": [
        {"mode": "2", "variant": "6", "date": "2025-03-03 08:12", "interval": 1, "pressUnit": "2",
         "tempUnit": "1", "setPressure": "150.0", "project": "2025/017",
         "samples": [["150.4", " 12.5"], ["150.3", " 12.6"], ["150.3", " 12.6"]]},
        {"mode": "A", "variant": "0", "date": "2025-03-07 10:05", "interval": 0.5, "pressUnit": "1",
         "tempUnit": "1", "samples": [["952.0", " 21.0"], ["951.0", " 21.0"]]})";
    if (withBadSeries)
        s += R"(, {"mode": "2", "variant": "0", "date": "2025-03-08 11:00", "pressUnit": "2", "tempUnit": "1",
         "samples": [["100.0", " 20.0"]]})";
    // Closes the series array and the object in both variants.
    return s + "]}";
}

using ReceiveCommand = StoreCommand;

// --fast skips the paced transfer, the simulator's environment points the program at it, and --new
// creates the job file from nothing.
TEST_F(ReceiveCommand, NewJobDatabaseFromTheInstrument) {
    TDevsim instrument(Scenario(false), {"--fast"});
    const QString fresh = dir.filePath("uj.tvd");
    const CliRun r = RunCli({"receive", fresh, "--new"}, instrument.Env());
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.first(), "[1] Elérése RO Zaruzor IRE (Sorozatszám ZI0815)...");
    EXPECT_TRUE(lines.contains("[1] Adatok tárolása (blokk 1)"));
    EXPECT_TRUE(lines.contains("[1] Adatok tárolása (blokk 2)"));
    EXPECT_EQ(lines.last(), "[1] Kommunikáció befejezése");

    DbConnection db(fresh);
    EXPECT_EQ(db.SelectValue("select count(*) from headers").toInt(), 2);
    EXPECT_EQ(db.SelectValue("select count(*) from data").toInt(), 5);
    EXPECT_EQ(db.SelectValue("select line1 from headers where param_id = 2").toString(), "Brekstal Szerelő Kft.");
    // The 'A' series is stored as test kind 17 with negated pressures, so its minimum is -952.0.
    EXPECT_NEAR(db.SelectValue("select min(press_value) from data d join headers h on h.header_id = d.header_id "
                               "where h.param_id = 17")
                    .toDouble(),
                -952.0, 1e-9);
    // The second sample lies one interval after the first. The expected 30/86400 is 30 seconds as
    // a fraction of a day, so the interval 0.5 counts as half a minute.
    EXPECT_NEAR(db.SelectValue("select max(time_value) from data d join headers h on h.header_id = d.header_id "
                               "where h.param_id = 17")
                    .toDouble(),
                30 / 86400.0, 1e-12);
}

// The third series fails: its block line is at level [2], the warning names series [3], the
// closing [1] line is left out, and only the two good series are saved.
TEST_F(ReceiveCommand, UnstoredSeriesGiveStatus2AndTheRestIsSaved) {
    TDevsim instrument(Scenario(true), {"--fast"});
    const CliRun r = RunCli({"receive", job, "--serial", "ZI0815"}, instrument.Env());
    ASSERT_EQ(r.exitCode, 2) << r.out.toStdString() << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("[2] Adatok tárolása (blokk 3)"));
    EXPECT_TRUE(lines.contains("[2]   FONTOS: Figyeljen az [3] mérési sor(ok)ra az átviteli jegyzokönyvben."));
    EXPECT_FALSE(lines.contains("[1] Kommunikáció befejezése"));
    EXPECT_EQ(Count("select count(*) from headers"), 2);
}

// The serial-ports variable names a port that does not exist. The run gives exit 1 with a level
// [4] error and leaves the job file unchanged, and with --new no file is created at all.
TEST_F(ReceiveCommand, NoInstrumentLeavesTheFilesAsTheyWere) {
    const QByteArray before = Content(job);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAMVIK_SERIAL_PORTS", dir.filePath("no-such-port") + ":ZI0815:RO-ZARUZOR IRE");
    CliRun r = RunCli({"receive", job, "--serial", "ZI0815"}, env);
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("[4] Hiba: A készüléket RO Zaruzor IRE leválasztották az USB csatlakozóról."))
        << r.out.toStdString();
    EXPECT_EQ(Content(job), before);
    const QString fresh = dir.filePath("uj.tvd");
    r = RunCli({"receive", fresh, "--new", "--serial", "ZI0815"}, env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

// A target in a missing folder is refused with exit 1 before the instrument is contacted, which
// the absent connect line in the output shows.
TEST_F(ReceiveCommand, NewFileInAMissingFolderIsRefusedBeforeTheTransfer) {
    TDevsim instrument(Scenario(false), {"--fast"});
    const QString fresh = dir.filePath("nincs/uj.tvd");
    const CliRun r = RunCli({"receive", fresh, "--new"}, instrument.Env());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("A fájl nem írható: " + fresh + " (")) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("Elérése")) << r.out.toStdString(); // the instrument was never asked
}

// Without --fast the simulator is paced, which leaves time to interrupt the receive.
TEST_F(ReceiveCommand, CtrlCCancelsTheReceive) {
    TDevsim instrument(Scenario(false), {}); // paced at 9,600 baud: the receive takes a while
    const QByteArray before = Content(job);
    TChildProcess cli;
    cli.setProcessEnvironment(instrument.Env());
    cli.start(QStringLiteral(TAMVIK_CLI_PATH), {"receive", job});
    QByteArray out;
    // The first line is printed once the second has started: the instrument has answered.
    while (cli.state() != QProcess::NotRunning && !out.contains('\n')) {
        cli.waitForReadyRead(100);
        out += cli.readAllStandardOutput();
    }
    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
    // After SIGINT, delivered as Ctrl+C would deliver it, the program must exit with 3, print its
    // cancel text and leave the job file as it was.
    ASSERT_TRUE(cli.waitForFinished(30000));
    out += cli.readAllStandardOutput();
    EXPECT_EQ(cli.exitCode(), 3) << out.toStdString();
    EXPECT_TRUE(out.contains("Kezelo által megszakítva")) << out.toStdString();
    EXPECT_EQ(Content(job), before);
}
} // namespace
#endif
