#include "device/TransferImage.h"
#include "device/XxDatas.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
struct CliRun {
    int exitCode = -1;
    QString out, err;
};

CliRun RunCli(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(TAMVIK_CLI_PATH), args);
    CliRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

class DecodeCommand : public ::testing::Test {
protected:
    QString Write(const QByteArray& image) {
        const QString path = dir_.filePath(QStringLiteral("image%1.bin").arg(++files_));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(image);
        return path;
    }

    static QByteArray SmallImage() {
        TXxInformation info;
        info.Line1 = "\xFF" "Brekstal Kft.";
        info.Line2 = "Szerel\xF5 \"B\" \\ 1";
        info.DeviceNumber = 42;
        TXxTable& t = info.AddTable();
        t.MasTP = '1';
        t.GasTP = '2';
        t.Day = "08";
        t.Month = "03";
        t.Year = "05";
        t.Hour = "14";
        t.Minute = "05";
        t.Interval = "   1";
        t.TimeSollHours = "00";
        t.TimeSollMinutes = "10";
        t.TimeSollSeconds = "00";
        t.PressSoll = "1.000";
        t.LostQuant = "0.5";
        t.PressUnit = '1';
        t.TempUnit = '0';
        t.ProjectNumber = "\xC1rp\xE1" "d 17";
        t.RDM = "  50";
        t.RLaenge = " 12.5";
        t.WRefill = " 0.0";
        t.PKritIST = "0.10";
        t.PKritSOLL = "0.20";
        t.TimeIstHours = "00";
        t.TimeIstMinutes = "10";
        t.TimeIstSeconds = "02";
        TXxValue& v1 = t.AddValue();
        v1.Press = "1.002";
        v1.Temp = " 20.5";
        TXxValue& v2 = t.AddValue();
        v2.Press = "0.998";
        v2.Temp = " 20.4";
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
    const QString expected = QString::fromUtf8(
        R"({"BlockCount": 1, "Line1": "Brekstal Kft.", "Line2": "Szerelő \"B\" \\ 1", )"
        R"("Line3": "", "Line4": "", "DeviceNumber": 42, "Tables": [{"MasTP": "1", "GasTP": "2", )"
        R"("Day": "08", "Month": "03", "Year": "05", "Hour": "14", "Minute": "05", )"
        R"("Interval": "   1", "TimeSollHours": "00", "TimeSollMinutes": "10", )"
        R"("TimeSollSeconds": "00", "PressSoll": "1.000", "LostQuant": "0.5", "PressUnit": "1", )"
        R"("TempUnit": "0", "ProjectNumber": "Árpád 17    ", "RDM": "  50", "RLaenge": " 12.5", )"
        R"("WRefill": " 0.0", "PKritIST": "0.10", "PKritSOLL": "0.20", "TimeIstHours": "00", )"
        R"("TimeIstMinutes": "10", "TimeIstSeconds": "02", "Values": [{"Press": "1.002", )"
        R"("Temp": " 20.5"}, {"Press": "0.998", "Temp": " 20.4"}]}]})"
        "\n");
    EXPECT_EQ(r.out, expected);
}

TEST_F(DecodeCommand, ACutImageFailsWithTheDecodersMessage) {
    const QByteArray image = SmallImage();
    const CliRun r = RunCli({"decode", Write(image.left(256 + 88 + 15))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.err,
              QStringLiteral("Adatátviteli hiba - keresse a szervízt (TXxValue@359: Stream read error)\n"));
}

TEST_F(DecodeCommand, AMissingFileFails) {
    const CliRun r = RunCli({"decode", dir_.filePath("nincs.bin")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_TRUE(r.err.contains("nincs.bin")) << r.err.toStdString();
}
