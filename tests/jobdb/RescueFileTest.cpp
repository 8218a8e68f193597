/*
 * Tests of WriteRescueFile, which writes one received series as "key:value" lines with CRLF
 * endings into a given folder and returns the new file's path. The fixture sets the header lines,
 * each test adds series with AddGoodSeries, and Write passes a fixed time and a series index.
 * RecordingStatus counts the writer's abort checks and is set to cancel at a chosen check. A
 * second suite checks the "Time" text in several locales, and the last tests check the failure
 * message and that no file is left behind.
 */
#include "StoreTestSupport.h"

#include "jobdb/RescueFile.h"

#include <QFile>
#include <QFileInfo>

#include <QTimeZone>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// A fixed time, so the "Time" line can be built in advance with RescueTimeText.
const QDateTime kNow(QDate(2026, 12, 12), QTime(13, 45, 7));

QByteArray Content(const QString& path) {
    QFile f(path);
    // An unreadable file reads as empty, which never equals an expected content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The entries from m_param_id to StorePeriod of the series of AddGoodSeries.
QByteArray GoodEntries() {
    return "m_param_id:8\r\n"
           "g_param_id:1\r\n"
           "date:0903051405\r\n"
           "time_soll:001000\r\n"
           "time_ist:000930\r\n"
           "press_soll:100.0\r\n"
           "lost_quant:0.5\r\n"
           "tunit_id:1\r\n"
           "punit_id:1\r\n"
           "line1:Szerel\xC5\x91 Kft.\r\n" // the Windows-1250 byte 0xF5 as UTF-8 "ő"
           "line2:Gy\xC5\x91r\r\n"
           "line3:\r\n"
           "line4:Tel. 123\r\n"
           "project_number:P\xC5\x91-2009/17  \r\n"
           "RDM:  50\r\n"
           "RLaenge: 12.5\r\n"
           "WRefill:0.00\r\n"
           "PKritIST:0.10\r\n"
           "PKritSOLL:0.20\r\n";
}

class RescueFile : public ::testing::Test {
protected:
    void SetUp() override { SetLines(info); }
    // Writes the series at `index` into the temporary folder, stamped with kNow.
    QString Write(qsizetype index = 0) { return WriteRescueFile(status, info, index, dir.path(), kNow); }

    QTemporaryDir dir;
    RecordingStatus status;
    TXxInformation info;
};

TEST_F(RescueFile, SeriesWithSamplesKeepsTheReceivedTextsAndTheVacuumSign) {
    TXxTable& t = AddGoodSeries(info, 3);
    t.MasTP = 'A'; // a vacuum test: the pressures are written as received
    t.GasTP = '0';
    const QString path = Write();

    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("MR"));
    EXPECT_TRUE(path.endsWith(".tmp"));
    // The file starts with the "Time" line; for the vacuum series the parameter ids are the
    // received characters A and 0.
    QByteArray expected = "Time:" + RescueTimeText(kNow).toUtf8() + "\r\n" + GoodEntries();
    expected.replace("m_param_id:8", "m_param_id:A").replace("g_param_id:1", "g_param_id:0");
    expected += "StorePeriod:0.50\r\n"
                "Tabelle:press_value;temp_value\r\n"
                "p/t: 12.3; 20.5\r\n"
                "p/t: 12.2; 21.5\r\n"
                "p/t: 12.1; 22.5\r\n";
    EXPECT_EQ(Content(path), expected);
    // One abort check after PKritSOLL and one per sample.
    EXPECT_EQ(status.checks, 4);
    EXPECT_TRUE(status.events.isEmpty()); // the writer reports nothing itself
}

TEST_F(RescueFile, SeriesWithoutSamplesEndsWithStorePeriod) {
    AddGoodSeries(info, 0);
    const QByteArray content = Content(Write());
    EXPECT_TRUE(content.endsWith("PKritSOLL:0.20\r\nStorePeriod:0.50\r\n"));
    EXPECT_FALSE(content.contains("Tabelle"));
}

TEST_F(RescueFile, CancelCutsTheFileAfterPKritSoll) {
    AddGoodSeries(info, 3);
    // The first check comes right after PKritSOLL, so a cancel there stops before StorePeriod.
    status.cancelAt = 1;
    const QString path = Write();
    EXPECT_EQ(Content(path), "Time:" + RescueTimeText(kNow).toUtf8() + "\r\n" + GoodEntries());
    // A cancel after the second sample keeps two samples.
    status.checks = 0;
    // The counter is reset because it carries over. Check 1 follows PKritSOLL and checks 2 and 3
    // follow samples 1 and 2, so a cancel at 3 keeps two samples.
    status.cancelAt = 3;
    EXPECT_TRUE(Content(Write()).endsWith("p/t: 12.2; 21.5\r\n"));
}

TEST_F(RescueFile, EverySeriesGetsAFileOfItsOwn) {
    AddGoodSeries(info, 1);
    AddGoodSeries(info, 2).Interval = "1.00";
    QStringList paths;
    // Twenty writes with the same time, alternating between series 0 and 1, must still give twenty
    // different files.
    for (int i = 0; i < 20; ++i)
        paths << Write(i % 2);
    paths.removeDuplicates();
    EXPECT_EQ(paths.size(), 20);
    EXPECT_EQ(QDir(dir.path()).entryList({"MR*.tmp"}, QDir::Files).size(), 20);
    // Index 1 is the second series, whose interval is 1.00.
    EXPECT_TRUE(Content(paths[1]).contains("StorePeriod:1.00\r\n"));
}

// "Time" is the short date and the long time of the locale, without the time zone that the long
// time format of most locales ends with.
class RescueTime : public ::testing::TestWithParam<const char*> {};

TEST_P(RescueTime, IsTheShortDateAndLongTimeWithoutTheZone) {
    // An empty parameter stands for the system locale.
    const QLocale locale = *GetParam() ? QLocale(QString::fromLatin1(GetParam())) : QLocale::system();
    const QDateTime now(QDate(2026, 12, 12), QTime(18, 39, 18), QTimeZone("Europe/Budapest"));
    const QString text = RescueTimeText(now, locale);
    EXPECT_TRUE(text.startsWith(locale.toString(now.date(), QLocale::ShortFormat) + ' ')) << text.toStdString();
    // 39 and 18 appear whatever the hour format, since 18 is also the seconds.
    EXPECT_TRUE(text.contains("39")) << text.toStdString();
    EXPECT_TRUE(text.contains("18")) << text.toStdString();
    for (const QString& zone : {now.timeZoneAbbreviation(), QStringLiteral("CET"), QStringLiteral("UTC"),
                                QStringLiteral("GMT"), QStringLiteral("Europe")})
        EXPECT_FALSE(text.contains(zone)) << text.toStdString();
    // Removing the zone must leave no space at either end.
    EXPECT_EQ(text, text.trimmed());
}

INSTANTIATE_TEST_SUITE_P(Locales, RescueTime, ::testing::Values("", "C", "hu_HU", "en_US", "de_DE", "ja_JP"),
                         [](const auto& info) {
                             // Test names cannot be empty, so the empty parameter is named
                             // "system".
                             return *info.param ? std::string(info.param) : std::string("system");
                         });

TEST_F(RescueFile, AFolderThatCannotBeWrittenIsAFailureNotAFile) {
    AddGoodSeries(info, 1);
    try {
        WriteRescueFile(status, info, 0, dir.filePath("missing/folder"), kNow);
        ADD_FAILURE() << "no failure";
    } catch (const EAppError& e) {
        EXPECT_TRUE(e.message().startsWith("A biztonsági mentés nem írható: ")) << e.message().toStdString();
    }
    // 0500 takes away the right to write in the folder; Restore gives it back on every exit, so
    // the temporary folder can still be removed.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
    struct Restore {
        QString path;
        ~Restore() { ::chmod(QFile::encodeName(path).constData(), 0700); }
    } restore{dir.path()};
    // If the probe file can be created, permissions are not enforced and the check below would
    // mean nothing.
    if (QFile f(dir.filePath("probe")); f.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_THROW(Write(), EAppError);
}

// A folder without room (a file size limit of a few bytes stands in for the full disk): the
// reserved file goes again and the failure names the reason.
TEST_F(RescueFile, AFullFolderLeavesNoFileAndSaysTheRescueFailed) {
    AddGoodSeries(info, 3);
    QString message;
    {
        // With SIGXFSZ ignored, going over the size limit makes the write fail instead of ending
        // the process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit tiny = old;
        // A 16-byte limit stops the file long before the three-sample series is fully written.
        tiny.rlim_cur = 16;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        try {
            Write();
        } catch (const EAppError& e) {
            message = e.message();
        }
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_TRUE(message.startsWith("A biztonsági mentés nem írható: ")) << message.toStdString();
    // The reserved file is removed again, so no MR file is left.
    EXPECT_TRUE(QDir(dir.path()).entryList({"MR*"}, QDir::Files).isEmpty());
}
} // namespace
