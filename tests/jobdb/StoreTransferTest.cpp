/*
 * Tests TTransferStore::StoreTransfer against a newly created job database window. Each received
 * series becomes one header row and one data row per sample. A series that fails is rolled back
 * and written alone to an MR*.tmp rescue file, and the other series are still stored. The tests
 * check the status events and log lines with their icons, the rows written, the rescue files, the
 * modified flag and the key handed to the tree rebuild. Table-driven cases cover the text-to-value
 * mapping and the texts that fail a series; further tests cover a cancel through CheckAbort, a
 * missing or closed database, and window steps run from a worker thread.
 */
#include "StoreTestSupport.h"

#include "common/DateTimeValue.h"
#include "jobdb/RescueFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <functional>
#include <thread>

namespace {
// The closing warning when any series was not stored; the tests expect it with icon 2, after the
// last block line.
const QString kWarning = QStringLiteral("  VIGYÁZAT! egyes adatokat nem lehetett menteni.");

// The last log line of an incomplete transfer. The tests pass the failed series as 1-based numbers
// joined by ", ", e.g. "2, 5".
QString Fontos(const QString& list) {
    return QStringLiteral("  FONTOS: Figyeljen az [%1] mérési sor(ok)ra az átviteli jegyzokönyvben.").arg(list);
}
// The log line that opens series n, counted from 1. Its icon ends as 1 when the series is stored
// and 2 when it fails.
QString Block(int n) { return QStringLiteral("Adatok tárolása (blokk %1)").arg(n); }

// Gives an empty array when the file cannot be opened, so a missing rescue file fails the content
// expectations instead of throwing.
QByteArray Content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using StoreTransfer = StoreFixture;

// With no series at all, only the closing progress and block resets are reported. The window is
// still marked modified, and the tree is rebuilt with an empty key because no series was stored.
TEST_F(StoreTransfer, TransferWithoutSeriesMarksModifiedAndRebuildsTheTree) {
    store->StoreTransfer(status, info);
    EXPECT_EQ(status.events, (QStringList{"progress 0", "block 0"}));
    EXPECT_TRUE(database->Modified());
    EXPECT_EQ(host.rebuilds, QStringList{QString()});
    EXPECT_FALSE(store->StoreIncomplete());
    EXPECT_TRUE(RescueFiles().isEmpty());
}

TEST_F(StoreTransfer, SeriesBecomesOneHeaderRowAndOneDataRowPerSample) {
    SetLines(info);
    TXxTable& t = AddGoodSeries(info, 3);
    store->StoreTransfer(status, info);

    // One progress per sample as an integer percentage, e.g. 1 * 100 / 3 = 33 and 2 * 100 / 3 =
    // 66. The series icon follows its last progress, and the closing "progress 0" and "block 0"
    // reset the display.
    EXPECT_EQ(status.events, (QStringList{"log " + Block(1), "progress 0", "progress 33", "progress 66", "progress 100",
                                          "icon 1", "progress 0", "block 0"}));
    EXPECT_EQ(status.checks, 4); // after the header and after every sample
    EXPECT_FALSE(store->StoreIncomplete());
    EXPECT_FALSE(Db().InTransaction());

    // The header key of the only stored series; it must be the single argument of the tree
    // rebuild.
    const QString key = Db().SelectValue("select max(header_id) from headers").toString();
    EXPECT_EQ(host.rebuilds, QStringList{key});
    EXPECT_TRUE(database->Modified());

    // Built from the received day "05", month "03", year "09", hour "14" and minute "05".
    // StoreTransfer also writes the converted values back into the table.
    const double headDate = DateTimeValue::FromDate(2009, 3, 5) + DateTimeValue::FromTime(14, 5, 0);
    EXPECT_DOUBLE_EQ(t.HeadDate, headDate);
    EXPECT_DOUBLE_EQ(t.TimeSoll, DateTimeValue::FromTime(0, 10, 0));
    EXPECT_DOUBLE_EQ(t.TimeIst, DateTimeValue::FromTime(0, 9, 30));

    DbQuery row(&Db(), {"select * from headers"});
    row.Open();
    ASSERT_EQ(row.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(row.FieldByName("head_date").toDouble(), headDate);
    EXPECT_EQ(row.FieldByName("user_id").toString(), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(row.FieldByName("result_id").toInt(), 2);
    EXPECT_EQ(row.FieldByName("param_id").toInt(), 11);
    EXPECT_DOUBLE_EQ(row.FieldByName("time_soll").toDouble(), t.TimeSoll);
    EXPECT_DOUBLE_EQ(row.FieldByName("time_ist").toDouble(), t.TimeIst);
    EXPECT_DOUBLE_EQ(row.FieldByName("press_soll").toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(row.FieldByName("lost_quant").toDouble(), 0.5);
    EXPECT_EQ(row.FieldByName("line1").toString(), "Szerelő Kft.");
    EXPECT_EQ(row.FieldByName("line2").toString(), "Győr");
    EXPECT_EQ(row.FieldByName("line3").toString(), "");
    EXPECT_EQ(row.FieldByName("line4").toString(), "Tel. 123");
    EXPECT_EQ(row.FieldByName("project_number").toString(), "Pő-2009/17  "); // untrimmed
    // The leading blanks of "  50" and " 12.5" are accepted by the conversion.
    EXPECT_EQ(row.FieldByName("RDM").toInt(), 50);
    EXPECT_DOUBLE_EQ(row.FieldByName("Rlaenge").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(row.FieldByName("WRefill").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(row.FieldByName("PKritIST").toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(row.FieldByName("PKritSOLL").toDouble(), 0.2);
    EXPECT_TRUE(row.FieldByName("comment").isNull());
    // The unit codes are stored as the small integers they spell.
    EXPECT_EQ(Db().SelectValue("select typeof(tunit_id) || typeof(punit_id) from headers").toString(),
              "integerinteger");

    // typeof shows that the header key in data is stored as an integer, not as text.
    DbQuery data(&Db(), {"select header_id, typeof(header_id), time_value, press_value, temp_value",
                         "from data order by time_value"});
    data.Open();
    ASSERT_EQ(data.RecordCount(), 3);
    const double pressures[] = {12.3, 12.2, 12.1};
    const double temps[] = {20.5, 21.5, 22.5};
    for (int k = 0; k < 3; ++k, data.Next()) {
        SCOPED_TRACE(k);
        EXPECT_EQ(data.Field(0).toString(), key);
        EXPECT_EQ(data.Field(1).toString(), "integer");
        // An interval of 0.50 minutes gives 30 s per sample, stored as a fraction of a day: sample
        // 2 is at 60 / 86400.
        EXPECT_DOUBLE_EQ(data.Field(2).toDouble(), k * 30 / 86400.0);
        // The pressures come from 12.3 - i * 0.1, formatted to one decimal and parsed back, so a
        // tolerance is used.
        EXPECT_NEAR(data.Field(3).toDouble(), pressures[k], 1e-9);
        EXPECT_DOUBLE_EQ(data.Field(4).toDouble(), temps[k]);
    }
}

// With no samples there is no progress per sample, and the one "progress 100" comes when the
// header is committed.
TEST_F(StoreTransfer, SeriesWithoutSamplesGetsItsHeaderAndProgressOnlyAtTheCommit) {
    AddGoodSeries(info, 0);
    store->StoreTransfer(status, info);
    EXPECT_EQ(status.events, (QStringList{"log " + Block(1), "progress 100", "icon 1", "progress 0", "block 0"}));
    EXPECT_EQ(Count("select count(*) from headers"), 1);
    EXPECT_EQ(Count("select count(*) from data"), 0);
}

// One value the series stores, after a change of its received texts.
struct MappingCase {
    const char* name;
    // Applied to a fresh good series of 3 samples; sql must select one value, compared with
    // expected within 1e-9.
    std::function<void(TXxTable&)> change;
    const char* sql;
    double expected;
};

// With 3 samples, max(time_value) is the time of sample 2, i.e. twice the interval in seconds.
// Half seconds round to even: 0.025 min is 1.5 s, giving 2 s.
const MappingCase kMappings[] = {
    {"interval 0.50 gives 30 s", [](TXxTable& t) { t.Interval = "0.50"; }, "select max(time_value) from data",
     2 * 30 / 86400.0},
    {"interval 0.025 gives 1.5 s, rounded to 2 s", [](TXxTable& t) { t.Interval = "0.025"; },
     "select max(time_value) from data", 2 * 2 / 86400.0},
    {"interval 1.00 gives 60 s", [](TXxTable& t) { t.Interval = "1.00"; }, "select max(time_value) from data",
     2 * 60 / 86400.0},
    {"interval 0.0125 gives 0.75 s, rounded to 1 s", [](TXxTable& t) { t.Interval = "0.0125"; },
     "select max(time_value) from data", 2 * 1 / 86400.0},
    {"25 hours become a day and 1 hour",
     [](TXxTable& t) {
         // Hours beyond 23 carry into whole days: 25:10:00 is stored as 1 day plus 1:10:00.
         t.TimeSollHours = "25";
         t.TimeSollMinutes = "10";
         t.TimeSollSeconds = "00";
     },
     "select time_soll from headers", 1 + DateTimeValue::FromTime(1, 10, 0)},
    {"49 hours of the actual duration become two days and 1 hour", [](TXxTable& t) { t.TimeIstHours = "49"; },
     "select time_ist from headers", 2 + DateTimeValue::FromTime(1, 9, 30)},
    {"year 09 is 2009", [](TXxTable& t) { t.Year = "09"; }, "select head_date from headers",
     DateTimeValue::FromDate(2009, 3, 5) + DateTimeValue::FromTime(14, 5, 0)},
    {"year 99 is 2099", [](TXxTable& t) { t.Year = "99"; }, "select head_date from headers",
     DateTimeValue::FromDate(2099, 3, 5) + DateTimeValue::FromTime(14, 5, 0)},
    {"vacuum mode A stores the pressure negated",
     [](TXxTable& t) {
         // Modes A and D store the pressure negated. Sample 0 has pressure 12.3 and is the row at
         // time 0.
         t.MasTP = 'A';
         t.GasTP = '0';
     },
     "select press_value from data where time_value = 0", -12.3},
    {"vacuum mode D stores the pressure negated",
     [](TXxTable& t) {
         t.MasTP = 'D';
         t.GasTP = '1';
     },
     "select press_value from data where time_value = 0", -12.3},
    {"mode 8 stores the pressure as received", [](TXxTable& t) { t.MasTP = '8'; },
     "select press_value from data where time_value = 0", 12.3},
    {"mode A finds its test kind",
     [](TXxTable& t) {
         // The pair mode A with gas '0' maps to param_id 17, while the good series' pair '8' with
         // '1' gives 11.
         t.MasTP = 'A';
         t.GasTP = '0';
     },
     "select param_id from headers", 17},
    {"pressure unit 0 is a unit of its own", [](TXxTable& t) { t.PressUnit = '0'; }, "select punit_id from headers", 0},
    {"signs and exponents are decimals too", [](TXxTable& t) { t.PKritIST = "-1e1"; }, "select PKritIST from headers",
     -10},
};

// Each case first clears the headers, so the header queries see only that case's series.
TEST_F(StoreTransfer, SeriesValuesFollowTheMapping) {
    for (const MappingCase& c : kMappings) {
        SCOPED_TRACE(c.name);
        Db().Execute("delete from headers");
        TXxInformation one;
        c.change(AddGoodSeries(one, 3));
        store->StoreTransfer(status, one);
        EXPECT_FALSE(store->StoreIncomplete());
        EXPECT_NEAR(Db().SelectValue(c.sql).toDouble(), c.expected, 1e-9);
    }
    // None of the mapping cases may leave a rescue file behind.
    EXPECT_TRUE(RescueFiles().isEmpty());
}

// A change of the received texts that fails the series.
struct FailureCase {
    const char* name;
    std::function<void(TXxTable&)> change;
};

// Each change makes one received text fail conversion or lookup. Leading blanks pass but a
// trailing blank fails, the decimal separator must be a point, dates and times must exist, and RDM
// must be an integer.
const FailureCase kFailures[] = {
    {"mode pair without a test kind",
     [](TXxTable& t) {
         t.MasTP = '2';
         t.GasTP = '0';
     }},
    {"set pressure with a trailing blank", [](TXxTable& t) { t.PressSoll = "100 "; }},
    {"empty interval", [](TXxTable& t) { t.Interval = ""; }},
    {"interval with a comma", [](TXxTable& t) { t.Interval = "0,50"; }},
    {"temperature unit that is not a digit", [](TXxTable& t) { t.TempUnit = 'C'; }},
    {"temperature unit without a row", [](TXxTable& t) { t.TempUnit = '7'; }},
    {"month 13", [](TXxTable& t) { t.Month = "13"; }},
    {"a year beyond 9999", [](TXxTable& t) { t.Year = "2147483647"; }},
    {"30 February",
     [](TXxTable& t) {
         t.Month = "02";
         t.Day = "30";
     }},
    {"hour 24", [](TXxTable& t) { t.Hour = "24"; }},
    {"60 minutes of the set duration", [](TXxTable& t) { t.TimeSollMinutes = "60"; }},
    {"negative hours of the actual duration", [](TXxTable& t) { t.TimeIstHours = "-1"; }},
    {"RDM with a fraction", [](TXxTable& t) { t.RDM = "12.5"; }},
    {"sample pressure with a comma", [](TXxTable& t) { t.Values(2).Press = "12,3 "; }},
    {"empty sample temperature", [](TXxTable& t) { t.Values(1).Temp = ""; }},
};

// Each case stores three series and changes only the middle one. The rescue folder is never
// emptied, so the count of rescue files grows by one per case.
TEST_F(StoreTransfer, AFailingSeriesIsRolledBackAndRescuedAlone) {
    int rescues = 0;
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        Db().Execute("delete from headers");
        status.events.clear();
        TXxInformation three;
        SetLines(three);
        AddGoodSeries(three, 3);
        c.change(AddGoodSeries(three, 3));
        AddGoodSeries(three, 3);
        store->StoreTransfer(status, three);

        EXPECT_TRUE(store->StoreIncomplete());
        EXPECT_FALSE(Db().InTransaction());
        // The two good series remain: two headers with three data rows each.
        EXPECT_EQ(Count("select count(*) from headers"), 2);
        EXPECT_EQ(Count("select count(*) from data"), 6);
        ++rescues;
        const QStringList files = RescueFiles();
        ASSERT_EQ(files.size(), rescues);
        const QStringList lines = status.Lines();
        // Six lines are expected: block 1 stored, block 2 failed, the rescue line, block 3 stored,
        // the warning, and the list of failed series.
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[0], "[1] " + Block(1));
        EXPECT_EQ(lines[1], "[2] " + Block(2));
        EXPECT_TRUE(lines[2].startsWith("[1]   biztonsági mentés " + rescueDir.path() + "/MR"));
        EXPECT_TRUE(lines[2].endsWith(".tmp elkészült."));
        EXPECT_EQ(lines[3], "[1] " + Block(3));
        EXPECT_EQ(lines[4], "[2] " + kWarning);
        EXPECT_EQ(lines[5], "[2] " + Fontos("2"));
        // The rescue file holds the whole failed series as received.
        const QString path = lines[2]
                                 .mid(QStringLiteral("[1]   biztonsági mentés ").size())
                                 .chopped(QStringLiteral(" elkészült.").size());
        // The path is taken from the rescue log line by cutting off its fixed prefix and suffix.
        const QByteArray content = Content(path);
        EXPECT_TRUE(content.startsWith("Time:"));
        // One "p/t:" entry per sample of the failed series.
        EXPECT_EQ(content.count("p/t:"), 3);
        EXPECT_TRUE(content.contains("line1:Szerelő Kft.\r\n"));
    }
}

// Minutes 10 to 15 tell the six series apart. Series 2 gets an empty set pressure and series 5 a
// mode pair without a test kind.
TEST_F(StoreTransfer, SeriesTwoAndFiveOfSixFail) {
    SetLines(info);
    for (int i = 0; i < 6; ++i) {
        TXxTable& t = AddGoodSeries(info, 2);
        t.Minute = QByteArray::number(10 + i);
    }
    info.Tables(1).PressSoll = "";
    info.Tables(4).MasTP = '2';
    info.Tables(4).GasTP = '0';
    store->StoreTransfer(status, info);

    const QStringList lines = status.Lines();
    // Ten lines are expected: six block lines, one rescue line after each failed block, the
    // warning, and the list of failed series.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "[1] " + Block(1));
    EXPECT_EQ(lines[1], "[2] " + Block(2));
    EXPECT_TRUE(lines[2].startsWith("[1]   biztonsági mentés "));
    EXPECT_EQ(lines[3], "[1] " + Block(3));
    EXPECT_EQ(lines[4], "[1] " + Block(4));
    EXPECT_EQ(lines[5], "[2] " + Block(5));
    EXPECT_TRUE(lines[6].startsWith("[1]   biztonsági mentés "));
    // Each failed series gets its own rescue file.
    EXPECT_NE(lines[2], lines[6]);
    EXPECT_EQ(lines[7], "[1] " + Block(6));
    EXPECT_EQ(lines[8], "[2] " + kWarning);
    EXPECT_EQ(lines[9], "[2] " + Fontos("2, 5"));
    EXPECT_EQ(status.events.mid(status.events.size() - 2), (QStringList{"progress 0", "block 0"}));

    EXPECT_TRUE(store->StoreIncomplete());
    EXPECT_EQ(RescueFiles().size(), 2);
    // Four stored series of two samples each give 8 data rows.
    EXPECT_EQ(Count("select count(*) from headers"), 4);
    EXPECT_EQ(Count("select count(*) from data"), 8);
    // Takes the minute of each stored head date from its day fraction times 1440, mod 60.
    // "10,12,13,15" shows that series 1, 3, 4 and 6 were stored, in order.
    EXPECT_EQ(Db().SelectValue("select group_concat(cast(round((head_date - cast(head_date as integer)) * 1440) "
                               "as integer) % 60, ',') from (select head_date from headers order by header_id)")
                  .toString(),
              "10,12,13,15");
    // The tree selects the last stored series.
    EXPECT_EQ(host.rebuilds, QStringList{Db().SelectValue("select max(header_id) from headers").toString()});
}

TEST_F(StoreTransfer, CancelWhileStoringRescuesEverySeriesNotYetStored) {
    SetLines(info);
    for (int i = 0; i < 4; ++i)
        AddGoodSeries(info, 3);
    // Series 1 takes checks 1 to 4; the cancel comes after the first sample of series 2.
    status.cancelAt = 6;
    store->StoreTransfer(status, info);

    EXPECT_TRUE(store->StoreIncomplete());
    // Only series 1 was committed. The rows of series 2, inserted before the cancel, were rolled
    // back.
    EXPECT_EQ(Count("select count(*) from headers"), 1);
    EXPECT_EQ(Count("select count(*) from data"), 3);
    const QStringList lines = status.Lines();
    // One line for block 1, two for each cancelled series (its block line with icon 2 and its
    // rescue line), then the warning and the list of failed series.
    ASSERT_EQ(lines.size(), 1 + 3 * 2 + 2);
    EXPECT_EQ(lines[0], "[1] " + Block(1));
    for (int s = 2; s <= 4; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(lines[1 + (s - 2) * 2], "[2] " + Block(s));
        EXPECT_TRUE(lines[2 + (s - 2) * 2].startsWith("[1]   biztonsági mentés "));
    }
    // Series 3 and 4, never started, are reported and rescued like series 2.
    EXPECT_EQ(lines[8], "[2] " + Fontos("2, 3, 4"));
    const QStringList files = RescueFiles();
    ASSERT_EQ(files.size(), 3);
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        const QByteArray content = Content(rescueDir.filePath(f));
        // Each rescue file ends with the PKritSOLL line and holds no StorePeriod entry.
        EXPECT_TRUE(content.endsWith("\r\nPKritSOLL:0.20\r\n"));
        EXPECT_FALSE(content.contains("StorePeriod"));
    }
    // The series that was stored is the one the tree selects; the cancelled ones left no key.
    EXPECT_EQ(host.rebuilds.size(), 1);
}

// The tree selects the group of a series only when that series was committed: a last series
// that fails after its header insert leaves the key of the series stored before it.
TEST_F(StoreTransfer, TheTreeGetsTheKeyOfTheLastCommittedSeries) {
    struct Case {
        const char* name;
        std::function<void(TXxTable&)> change;
    };
    // cancelAt 5: series 1 uses checks 1 to 4, so check 5 follows the header insert of series 2.
    // The first case fails in the same place through a sample that is no number.
    const Case cases[] = {
        {"a sample that is no number", [](TXxTable& t) { t.Values(1).Press = "x"; }},
        {"a cancel after the header insert", [this](TXxTable&) { status.cancelAt = 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.rebuilds.clear();
        // A fresh recorder, so the check count and cancelAt of the previous case do not carry
        // over.
        status = RecordingStatus();
        TXxInformation two;
        SetLines(two);
        AddGoodSeries(two, 3);
        c.change(AddGoodSeries(two, 3));
        store->StoreTransfer(status, two);
        // The headers are not cleared between cases; the latest committed header is the maximum
        // key.
        const QString stored = Db().SelectValue("select max(header_id) from headers").toString();
        EXPECT_EQ(host.rebuilds, QStringList{stored});
        // The header inserted by the failed series was rolled back, so no key is beyond the stored
        // one.
        EXPECT_EQ(Count("select count(*) from headers where header_id > " + stored), 0);
    }
}

// A rescue file that cannot be written (the rescue folder is a regular file) fails its series
// alone: the log line says why, the later series are stored, and the window is marked modified
// with the last stored series selected.
TEST_F(StoreTransfer, ARescueThatCannotBeWrittenFailsOnlyItsSeries) {
    // An empty regular file, used as the rescue folder, so writing the rescue file must fail.
    QFile notAFolder(rescueDir.filePath("data"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    store->RescueFolder = notAFolder.fileName();
    SetLines(info);
    AddGoodSeries(info, 2);
    TXxTable& bad = AddGoodSeries(info, 2);
    bad.MasTP = '2';
    bad.GasTP = '0';
    AddGoodSeries(info, 2);
    // The rescue failure is reported in the log and does not escape StoreTransfer.
    ASSERT_NO_THROW(store->StoreTransfer(status, info));

    const QStringList lines = status.Lines();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "[1] " + Block(1));
    EXPECT_EQ(lines[1], "[2] " + Block(2));
    // The rescue line carries icon 2 and the reason after the colon.
    EXPECT_TRUE(lines[2].startsWith("[2]   A biztonsági mentés nem írható: ")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "[1] " + Block(3));
    EXPECT_EQ(lines[4], "[2] " + kWarning);
    EXPECT_EQ(lines[5], "[2] " + Fontos("2"));
    EXPECT_TRUE(store->StoreIncomplete());
    EXPECT_EQ(Count("select count(*) from headers"), 2);
    EXPECT_EQ(Count("select count(*) from data"), 4);
    EXPECT_TRUE(database->Modified());
    EXPECT_EQ(host.rebuilds, QStringList{Db().SelectValue("select max(header_id) from headers").toString()});
}

TEST_F(StoreTransfer, WithoutAJobDatabaseNothingIsStored) {
    AddGoodSeries(info, 1);
    // A store whose target callback yields null throws EAppError, and so does the fixture's store
    // once its database is closed. Neither attempt reports any status event.
    TTransferStore none([]() -> TStoreTarget* { return nullptr; });
    EXPECT_THROW(none.StoreTransfer(status, info), EAppError);
    database->TryClose();
    EXPECT_THROW(store->StoreTransfer(status, info), EAppError);
    EXPECT_TRUE(status.events.isEmpty());
}

// A host that notes the thread of each window step and can fail the tree rebuild.
class ThreadNotingHost : public RecordingHost {
public:
    // The thread of each ModifiedChanged and RebuildTree call, in call order.
    QList<QThread*> threads;
    bool failRebuild = false;
    void ModifiedChanged(bool modified) override {
        threads << QThread::currentThread();
        RecordingHost::ModifiedChanged(modified);
    }
    void RebuildTree(const QString& headerId) override {
        threads << QThread::currentThread();
        if (failRebuild)
            throw EAppError("tree failed");
        RecordingHost::RebuildTree(headerId);
    }
};

class StoreFromAThread : public StoreFixture {
protected:
    // Runs StoreTransfer on a thread of its own while this thread keeps its event loop going, as
    // the modal progress window does.
    void StoreOnThread(TTransferStore& s) {
        // An exception from the worker is kept and rethrown on this thread after the join, so the
        // test can catch it.
        std::exception_ptr failure;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            try {
                s.StoreTransfer(status, info);
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
        });
        // Events are processed in 10 ms slices until the worker is done, so window steps the
        // target hands to uiContext's thread run here.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        worker.join();
        if (failure)
            std::rethrow_exception(failure);
    }
    QObject uiContext; // lives on this, the user-interface, thread
};

TEST_F(StoreFromAThread, WindowStepsRunOnTheUserInterfaceThread) {
    ThreadNotingHost noting;
    auto db = std::make_unique<TJobDatabase>(prompts, noting, settings);
    ASSERT_TRUE(db->OpenJobDatabase(QStringLiteral("Új adatbank 2"), omCreate));
    db->SetModified(false);
    noting.threads.clear();
    // Given uiContext, the target runs the window steps on the thread of that object.
    TJobDatabaseStoreTarget uiTarget(*db, noting, &uiContext);
    TTransferStore s(uiTarget);
    s.RescueFolder = rescueDir.path();
    AddGoodSeries(info, 2);
    StoreOnThread(s);
    // Two window steps, the modified change and the tree rebuild, each ran on this thread and not
    // on the worker.
    EXPECT_EQ(noting.threads, (QList<QThread*>{QThread::currentThread(), QThread::currentThread()}));
    EXPECT_TRUE(db->Modified());
    EXPECT_EQ(db->Connection()->SelectValue("select count(*) from data").toInt(), 2);

    // A failing window step reaches the caller, without the closing steps.
    noting.failRebuild = true;
    status.events.clear();
    try {
        StoreOnThread(s);
        ADD_FAILURE() << "no failure";
    } catch (const EAppError& e) {
        EXPECT_EQ(e.message(), "tree failed");
    }
    // The rebuild failure ends the transfer before the closing "block 0" reset.
    EXPECT_FALSE(status.events.contains("block 0"));
    // Cleared before closing, as in the fixture's TearDown.
    db->SetModified(false);
    db->TryClose();
}
} // namespace
