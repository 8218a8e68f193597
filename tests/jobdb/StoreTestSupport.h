#pragma once
// Helpers of the storing tests: a status recorder in place of the receive thread, and a job
// database window with a series tree host, as a storing target.
#include "JobDbTestSupport.h"

#include "common/SettingsStore.h"
#include "device/XxDatas.h"
#include "jobdb/StoreTransfer.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <atomic>
#include <gtest/gtest.h>

// Records the status operations in order, as "log <text>", "icon <n>", "progress <n>",
// "block <n>". CheckAbort raises EAbort from the call number `cancelAt` on (0: never).
class RecordingStatus : public TStoreStatus {
public:
    QStringList events;
    int checks = 0;
    int cancelAt = 0;

    void AddLogLine(const QString& text) override { events << "log " + text; }
    void SetLineIcon(TXxLineIcon icon) override { events << QStringLiteral("icon %1").arg(int(icon)); }
    void SetProgress(int percent) override { events << QStringLiteral("progress %1").arg(percent); }
    void SetBlockProgress(int bytes) override { events << QStringLiteral("block %1").arg(bytes); }
    void CheckAbort() override {
        ++checks;
        if (cancelAt > 0 && checks >= cancelAt)
            throw EAbort();
    }
    // The log lines, each with its final icon: "[icon] text".
    QStringList Lines() const {
        QStringList lines;
        int icon = 0;
        for (const QString& e : events) {
            if (e.startsWith("log ")) {
                if (!lines.isEmpty())
                    lines.last() = QStringLiteral("[%1] ").arg(icon) + lines.last();
                lines << e.mid(4);
                icon = 0;
            } else if (e.startsWith("icon ")) {
                icon = e.mid(5).toInt();
            }
        }
        if (!lines.isEmpty())
            lines.last() = QStringLiteral("[%1] ").arg(icon) + lines.last();
        return lines;
    }
};

// A series that stores without trouble: mode '8' with gas type '1' (param_id 11), 5 March 2009
// 14:05, interval 0.50 minutes, bar and degree Celsius, and `samples` samples.
inline TXxTable& AddGoodSeries(TXxInformation& info, int samples = 3) {
    TXxTable& t = info.AddTable();
    t.MasTP = '8';
    t.GasTP = '1';
    t.Day = "05";
    t.Month = "03";
    t.Year = "09";
    t.Hour = "14";
    t.Minute = "05";
    t.Interval = "0.50";
    t.TimeSollHours = "00";
    t.TimeSollMinutes = "10";
    t.TimeSollSeconds = "00";
    t.PressSoll = "100.0";
    t.LostQuant = "0.5";
    t.PressUnit = '1';
    t.TempUnit = '1';
    t.ProjectNumber = "P\xF5-2009/17  ";
    t.RDM = "  50";
    t.RLaenge = " 12.5";
    t.WRefill = "0.00";
    t.PKritIST = "0.10";
    t.PKritSOLL = "0.20";
    t.TimeIstHours = "00";
    t.TimeIstMinutes = "09";
    t.TimeIstSeconds = "30";
    for (int i = 0; i < samples; ++i) {
        TXxValue& v = t.AddValue();
        v.Press = QByteArray::number(12.3 - i * 0.1, 'f', 1).rightJustified(5, ' ');
        v.Temp = QByteArray::number(20.5 + i, 'f', 1).rightJustified(5, ' ');
    }
    return t;
}

inline void SetLines(TXxInformation& info) {
    info.Line1 = "Szerel\xF5 Kft."; // "Szerelő Kft." in Windows-1250
    info.Line2 = "Gy\xF5r";
    info.Line3 = "";
    info.Line4 = "Tel. 123";
}

// A new job database window (working copy with the schema) with a recording host.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_unique<TJobDatabase>(prompts, host, settings);
        ASSERT_TRUE(database->OpenJobDatabase(QStringLiteral("Új adatbank 1"), omCreate))
            << database->LastOpenError().toStdString();
        database->SetModified(false);
        host.rebuilds.clear();
        host.modifiedChanges.clear();
        target = std::make_unique<TJobDatabaseStoreTarget>(*database, host);
        store = std::make_unique<TTransferStore>(*target);
        store->RescueFolder = rescueDir.path();
        store->Now = [] { return QDateTime(QDate(2026, 12, 12), QTime(13, 45, 7)); };
    }
    void TearDown() override {
        if (database && !database->Closed()) {
            database->SetModified(false);
            database->TryClose();
        }
    }

    DbConnection& Db() { return *database->Connection(); }
    int Count(const QString& sql) { return Db().SelectValue(sql).toInt(); }
    QStringList RescueFiles() const { return QDir(rescueDir.path()).entryList({"MR*.tmp"}, QDir::Files, QDir::Name); }

    QTemporaryDir rescueDir;
    ScriptedPrompts prompts;
    RecordingHost host;
    SettingsStore settings;
    std::unique_ptr<TJobDatabase> database;
    std::unique_ptr<TJobDatabaseStoreTarget> target;
    std::unique_ptr<TTransferStore> store;
    RecordingStatus status;
    TXxInformation info;
};
