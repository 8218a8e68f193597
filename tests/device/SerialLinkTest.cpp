// The serial device transport end to end: the simulated instrument runs as a separate process
// on a pseudo-terminal (tamvik-devsim), the program reaches it through TAMVIK_SERIAL_PORTS.
#include "device/PortSerial.h"
#include "device/XxThreads.h"
#include "support/ChildProcess.h"
#include "support/Devsim.h"
#include "support/XxStatusPrinters.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// Exit is the exit code only when the process ended normally and stays -1 otherwise. Lines is
// standard output split into non-empty lines, so tests can compare whole lists of progress lines.
struct TCliRun {
    int Exit = -1;
    QStringList Lines;
    QString Errors;
};

// Runs the CLI at TAMVIK_CLI_PATH with TAMVIK_SERIAL_PORTS set to the given port list and waits up
// to 60 seconds. An entry in that list reads "path:serial:description", and entries are separated
// by ';'. Standard output is collected after the wait.
TCliRun RunCli(const QString& ports, const QStringList& args) {
    TChildProcess cli;
    // Starts from the caller's whole environment, so only the port list differs from a normal run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAMVIK_SERIAL_PORTS", ports);
    cli.setProcessEnvironment(env);
    cli.start(TAMVIK_CLI_PATH, args);
    cli.waitForFinished(60000);
    TCliRun run;
    // exitCode() means nothing after a crash, so that case is folded into -1.
    run.Exit = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.Lines = QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.Errors = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

} // namespace

#ifdef TAMVIK_DEVSIM_PATH

namespace {

// The instrument's contents, given to the simulator: its serial, four ident lines (the third one
// empty), a device number and two series. Each sample is a pressure and a temperature string. The
// temperature carries a leading blank so that it fills five bytes.
const char* const Scenario = R"({
  "serial": "ZI0815", "lines": ["Brekstal Szerelő Kft.", "Fő utca 12.", "", "Tel. 1234"],
  "deviceNumber": 815,
  "series": [
    {"mode": "2", "variant": "6", "date": "2025-03-03 08:12", "pressUnit": "2", "setPressure": "150.0",
     "samples": [["150.4", " 12.5"], ["150.3", " 12.6"], ["150.3", " 12.6"]]},
    {"mode": "A", "variant": "0", "date": "2025-03-07 10:05", "samples": [["952.0", " 21.0"]]}
  ]
})";

} // namespace

TEST(SerialLink, ReceiveFromTheSimulatorProcessThroughAPseudoTerminal) {
    TDevsim devsim(Scenario, {"--fast"});
    // The entry must carry the scenario's serial and the instrument description, or the unit below
    // would not recognise it as an instrument.
    ASSERT_TRUE(devsim.Entry.contains(":ZI0815:RO-ZARUZOR IRE")) << devsim.Entry.toStdString();
    // The unit is given only this one backend, so the only instrument it can find is the
    // simulator.
    TD2XXUnit unit({std::make_shared<TSerialPortBackend>("/nonexistent", devsim.Entry.toLocal8Bit())});
    TXxInformation info;
    // The serial number selects which instrument the receive thread reaches.
    info.SerialNumber = "ZI0815";
    TRxThread thread(info, nullptr, unit);
    ASSERT_EQ(thread.Execute(), TXxResult::xrSuccess) << thread.LastLine().toStdString();
    ASSERT_EQ(info.TableCount(), 2);
    EXPECT_EQ(info.Tables(0).ValueCount(), 3);
    EXPECT_EQ(info.Tables(1).MasTP, 'A');
    // Ident lines keep the instrument's single-byte encoding: the "ő" written in UTF-8 in the
    // scenario arrives as the byte F5.
    EXPECT_EQ(info.Line2, QByteArray("F\xF5 utca 12."));

    // The simulator's own report of what it received. The clock block sent back during the receive
    // must raise no problems and must carry the first ident line unchanged. naksReceived 0 means
    // no block was rejected.
    const QJsonObject report = devsim.Report();
    const QJsonObject clock = report["clockBlock"].toObject();
    EXPECT_TRUE(clock["problems"].toArray().isEmpty()) << QJsonDocument(clock).toJson().toStdString();
    EXPECT_EQ(clock["lines"].toArray()[0].toString(), QString::fromUtf8("Brekstal Szerelő Kft."));
    EXPECT_EQ(report["naksReceived"].toInt(), 0);
}

TEST(SerialLink, CliSendsTheIdentLines) {
    TDevsim devsim(Scenario, {"--fast"});
    // Four line arguments are given, the third one empty, to show that an empty line is passed on
    // as it is.
    const TCliRun run = RunCli(devsim.Entry, {"send-ident", "Első sor", "Második", "", "Negyedik sor"});
    EXPECT_EQ(run.Exit, 0) << run.Errors.toStdString();
    EXPECT_EQ(run.Lines, QStringList({"[1] Elérése RO Zaruzor IRE (Sorozatszám ZI0815)...", "[1] Adatok átalakítása...",
                                      "[1] Adatok küldése...", "[1] Fejléc adatainak küldése (1 blokk az 1 ból)",
                                      "[1] Kommunikáció befejezése", "state 4 Kész"}));
    const QJsonObject ident = devsim.Report()["identBlock"].toObject();
    EXPECT_TRUE(ident["problems"].toArray().isEmpty()) << QJsonDocument(ident).toJson().toStdString();
    EXPECT_EQ(ident["lines"].toArray()[0].toString(), QString::fromUtf8("Első sor"));
    EXPECT_EQ(ident["lines"].toArray()[3].toString(), QString::fromUtf8("Negyedik sor"));
    EXPECT_EQ(ident["blockCount"].toInt(), 1);
    // The ident block goes out with device number 0.
    EXPECT_EQ(ident["deviceNumber"].toInt(), 0);
    // The clock sent is the PC clock plus 10 seconds, to the minute.
    const QDateTime clock = QDateTime::fromString(ident["clock"].toString(), Qt::ISODate);
    // A tolerance of 120 seconds covers the 10-second offset, the cut to the minute and the time
    // the run takes.
    EXPECT_LE(std::abs(clock.secsTo(QDateTime::currentDateTime())), 120);
}

// The image is the header block plus one data block. The first series takes 101 + 3 × 10 = 131
// bytes and the second 101 + 10 = 111, which is 242 bytes and fits in 256. So the file is 512
// bytes and starts with the block count "001_".
TEST(SerialLink, CliReceiveWritesTheImage) {
    TDevsim devsim(Scenario, {"--fast"});
    QTemporaryDir dir;
    const QString out = dir.filePath("image.bin");
    const TCliRun run = RunCli(devsim.Entry, {"receive-image", "--serial", "ZI0815", out});
    EXPECT_EQ(run.Exit, 0) << run.Errors.toStdString();
    EXPECT_EQ(run.Lines.last(), "state 4 Kész");
    EXPECT_EQ(run.Lines[1], "[1] Adatok fogadása (block 1)");
    QFile image(out);
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_EQ(image.size(), 512);
    EXPECT_TRUE(image.read(4) == "001_");
}

// The simulator pulls the cable: the port hangs up, and the transfer ends at once.
TEST(SerialLink, CliReportsAPulledCable) {
    // The fault option is passed straight to the simulator, which drops the line after the given
    // amount.
    TDevsim devsim(Scenario, {"--fast", "--fault", "cablePullAfter=300"});
    QTemporaryDir dir;
    const TCliRun run = RunCli(devsim.Entry, {"receive-image", dir.filePath("image.bin")});
    // Exit code 1 marks a failed transfer.
    EXPECT_EQ(run.Exit, 1);
    ASSERT_GE(run.Lines.size(), 3);
    // Progress had reached block 2 before the line dropped.
    EXPECT_EQ(run.Lines[run.Lines.size() - 3], "[2] Adatok fogadása (block 2)");
    // The hang-up is seen either by the queue query or, when it comes between the query and the
    // read, by the read itself.
    const QStringList pulled = {"[4] Kommunikációs hiba (Timeout (olvasásnál))",
                                "[4] Hiba az adatfogadásban (USB- hiba: Általános I/O hiba...)."};
    EXPECT_TRUE(pulled.contains(run.Lines[run.Lines.size() - 2])) << run.Lines[run.Lines.size() - 2].toStdString();
    EXPECT_EQ(run.Lines.last(), "state 5 Hiba");
    // A failed receive leaves no partial image file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("image.bin")));
}

#endif

TEST(CliDevices, ListsTheInstrumentsAndRefusesToGuess) {
    // Two entries match the instrument description in different letter cases, and the third is
    // some other converter. The /dev/null paths are enough because listing opens no port.
    const QString ports = "/dev/null:ZI0007:RO-ZARUZOR IRE;/dev/null:ZI0003:ro-zaruzor ire;/dev/null:FT01:USB Serial";
    TCliRun run = RunCli(ports, {"devices"});
    EXPECT_EQ(run.Exit, 0);
    // Only the two instruments are listed, ZI0003 before ZI0007, which is not the order they were
    // given in.
    EXPECT_EQ(run.Lines, QStringList({"ZI0003", "ZI0007"}));
    // With two instruments and no --serial, the receive stops and names the option instead of
    // picking one.
    run = RunCli(ports, {"receive-image", "out.bin"});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Errors.contains("--serial"));
    run = RunCli("", {"send-ident", "a", "b", "c", "d"});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Errors.startsWith("Nem talál ZA DIRARUD készüléket az USB porton.")) << run.Errors.toStdString();
}

// Faults of the command line are found before any instrument is sought or any transfer starts:
// no instrument is attached here, so a message about the instrument means the check came late.
TEST(CliDevices, ArgumentsAndOutputAreCheckedBeforeTheInstrument) {
    QTemporaryDir dir;
    // Exit code 2 is a usage error: only two of the four lines were given, and the message names
    // the third.
    TCliRun run = RunCli("", {"send-ident", "a", "b"});
    EXPECT_EQ(run.Exit, 2);
    EXPECT_TRUE(run.Errors.startsWith("tamvik-cli send-ident: missing argument L3")) << run.Errors.toStdString();

    const QString missing = dir.filePath("missing/image.bin");
    // The output directory does not exist. The message carries the system text for ENOENT in the
    // local encoding.
    run = RunCli("", {"receive-image", missing});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Errors.trimmed(),
              QString("A fájl nem írható: %1 (%2)").arg(missing, QString::fromLocal8Bit(std::strerror(ENOENT))));

    // "new" creates a data bank file. receive-image must refuse it as output and leave its bytes
    // unchanged.
    const QString job = dir.filePath("job.tvd");
    ASSERT_EQ(RunCli("", {"new", job}).Exit, 0);
    QFile file(job);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    run = RunCli("", {"receive-image", job});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Errors.startsWith("A kimeneti fájl egy adatbank: " + job)) << run.Errors.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

#ifdef TAMVIK_DEVSIM_PATH
// Ctrl+C during a paced transfer cancels it through the thread's cancel check. The demo
// scenario takes about 20 seconds at 9,600 baud, so the interrupt surely comes in time.
TEST(SerialLink, InterruptCancelsTheCliTransfer) {
    // Empty scenario bytes and no --fast select the paced demo scenario.
    TDevsim devsim(QByteArray(), {}); // the demo scenario
    TChildProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAMVIK_SERIAL_PORTS", devsim.Entry);
    cli.setProcessEnvironment(env);
    QTemporaryDir dir;
    cli.start(TAMVIK_CLI_PATH, {"receive-image", dir.filePath("image.bin")});
    QByteArray output;
    // Reads standard output in 100 ms steps until block 1 is announced or the process has ended.
    while (!output.contains("(block 1)") && cli.state() != QProcess::NotRunning) {
        cli.waitForReadyRead(100);
        output += cli.readAllStandardOutput();
    }
    // SIGINT is sent directly, as Ctrl+C would send it.
    ASSERT_EQ(::kill(pid_t(cli.processId()), SIGINT), 0);
    ASSERT_TRUE(cli.waitForFinished(10000));
    output += cli.readAllStandardOutput();
    // Exit code 3 marks a cancel, apart from 1 for a failure and 2 for a usage error.
    EXPECT_EQ(cli.exitCode(), 3);
    const QStringList lines = QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[lines.size() - 3].startsWith("[2] Adatok fogadása (block "));
    EXPECT_EQ(lines[lines.size() - 2], QString::fromUtf8("[4] Kezelo által megszakítva"));
    EXPECT_EQ(lines.last(), QString::fromUtf8("state 5 Hiba"));
    // The directory must be fully empty, hidden entries included: a cancelled receive leaves no
    // image or partial file.
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
#endif
