/*
 * Runs the command-line tool as a child process on transfer images written into a temporary
 * folder, and checks its exit code, standard output and standard error. RunCli starts the tool and
 * collects its outputs. The DecodeCommand fixture builds a small image and writes each image to a
 * fresh file. The tests cover a decoded image printed as JSON, a truncated image, a FIFO given to
 * both decode and store, and a missing file.
 */
#include "TransferSamples.h"

#include "device/TransferImage.h"
#include "support/ChildProcess.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
struct CliRun {
    int exitCode = -1;
    QString out, err;
};

CliRun RunCli(const QStringList& args) {
    TChildProcess p;
    p.start(QStringLiteral(TAMVIK_CLI_PATH), args);
    CliRun r;
    if (!p.waitForFinished(60000))
        return r;
    // A crash or a run that does not finish in 60 s leaves exitCode at -1, which keeps it apart
    // from the tool's own failure code 1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

class DecodeCommand : public ::testing::Test {
protected:
    QString Write(const QByteArray& image) {
        // The pre-increment gives image1.bin, image2.bin and so on, so repeated writes within one
        // test never share a file.
        const QString path = dir_.filePath(QStringLiteral("image%1.bin").arg(++files_));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(image);
        return path;
    }

    static QByteArray SmallImage() {
        TXxInformation info;
        // The literal is split so that the B of "Brekstal" is not read as a further hex digit of
        // the \xFF escape. The expected JSON holds no trace of that byte.
        info.Line1 = "\xFF"
                     "Brekstal Kft.";
        // The expected JSON shows this single byte as "ő", and the quote and backslash come out
        // escaped.
        info.Line2 = "Szerel\xF5 \"B\" \\ 1";
        info.DeviceNumber = 42;
        TransferSamples::AddSeries(info, '1', '2', 2);
        return BuildTransferImage(info);
    }

    QTemporaryDir dir_;
    int files_ = 0;
};
} // namespace

TEST_F(DecodeCommand, PrintsTheTransferAsJsonInTheModelsOrder) {
    const CliRun r = RunCli({"decode", Write(SmallImage())});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    // The output is one line ending in a newline. Every table field is a string with its stored
    // padding kept, for example "   1".
    const QString expected =
        QString::fromUtf8(R"({"BlockCount": 1, "Line1": "Brekstal Kft.", "Line2": "Szerelő \"B\" \\ 1", )"
                          R"("Line3": "", "Line4": "", "DeviceNumber": 42, "Tables": [{"MasTP": "1", "GasTP": "2", )"
                          R"("Day": "08", "Month": "03", "Year": "05", "Hour": "14", "Minute": "05", )"
                          R"("Interval": "   1", "TimeSollHours": "26", "TimeSollMinutes": "30", )"
                          R"("TimeSollSeconds": "00", "PressSoll": "1.000", "LostQuant": "0.5", "PressUnit": "1", )"
                          R"("TempUnit": "0", "ProjectNumber": "Prőj 2005/17", "RDM": "  50", "RLaenge": " 12.5", )"
                          R"("WRefill": " 0.0", "PKritIST": "0.10", "PKritSOLL": "0.20", "TimeIstHours": "26", )"
                          R"("TimeIstMinutes": "31", "TimeIstSeconds": "07", "Values": [{"Press": "1.000", )"
                          R"("Temp": " 20.0"}, {"Press": "0.999", "Temp": " 20.1"}]}]})"
                          "\n");
    EXPECT_EQ(r.out, expected);
}

TEST_F(DecodeCommand, ACutImageFailsWithTheDecodersMessage) {
    const QByteArray image = SmallImage();
    // The image is cut to 256 + 88 + 15 = 359 bytes, and the expected error names offset 359 in
    // the TXxValue read.
    const CliRun r = RunCli({"decode", Write(image.left(256 + 88 + 15))});
    EXPECT_EQ(r.exitCode, 1);
    // Standard output stays empty: no partial JSON is printed before the failure.
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.err, QStringLiteral("Adatátviteli hiba - keresse a szervízt (TXxValue@359: Stream read error)\n"));
}

// A FIFO would keep the command waiting for a writer: the image commands read plain files only.
TEST_F(DecodeCommand, AFifoIsRefusedAtOnce) {
    const QString fifo = dir_.filePath("image.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QStringList decode{"decode", fifo};
    const QStringList store{"store", fifo, dir_.filePath("job.tvd")};
    // Both commands get the same FIFO, and store also gets a target path, so both must refuse
    // before reading.
    for (const QStringList& args : {decode, store}) {
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        // trimmed() drops the trailing newline, so only the message text is compared.
        EXPECT_EQ(r.err.trimmed(), QString("A fájl nem nyitható meg: %1 (nem közönséges fájl)").arg(fifo))
            << r.err.toStdString();
    }
}

TEST_F(DecodeCommand, AMissingFileFails) {
    const CliRun r = RunCli({"decode", dir_.filePath("nincs.bin")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QString());
    // Only the file name is required in the message, not its exact wording.
    EXPECT_TRUE(r.err.contains("nincs.bin")) << r.err.toStdString();
}
