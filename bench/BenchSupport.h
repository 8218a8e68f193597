#pragma once
// Helpers the benchmark programs share.
#include "common/Prompts.h"
#include "jobdb/DbConnection.h"
#include "jobdb/SchemaScripts.h"

#include <QString>
#include <QTemporaryDir>
#include <sys/resource.h>

#include <cstdint>

// Fixed answers for benchmarks: messages become warnings, questions are answered No, the save
// dialog returns `saveName` (a cancel when it is empty).
class BenchPrompts : public Prompts {
public:
    QString saveName;
    void ShowMessage(const QString& text, Icon) override { qWarning("%s", qPrintable(text)); }
    Answer Ask(const QString&, Icon, Buttons) override { return Answer::No; }
    std::optional<QString> AskSaveFileName(const QString&, const QString&, const QString&) override {
        if (saveName.isEmpty())
            return std::nullopt;
        return saveName;
    }
    std::optional<QString> AskOpenFileName(const QString&) override { return std::nullopt; }
};

// The seed of the benchmarks that generate data: TAMVIK_BENCH_SEED when it is set (bench/run sets
// it, so that every run measures the same data), else a fixed number.
inline std::uint64_t BenchSeed() {
    bool ok = false;
    const qulonglong seed = qEnvironmentVariable("TAMVIK_BENCH_SEED").toULongLong(&ok);
    return ok ? seed : 20250308u;
}

// Peak resident memory of the process so far, in MB.
inline double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A job database in a temporary folder with one standard series of `samples` samples, one every
// 10 seconds: pressure falling from 110, temperature in steps of 0.01 over every 100 samples.
struct TBenchSeriesFile {
    QTemporaryDir dir;
    QString file = dir.path() + "/bench.tvd";
    qint64 header = 0;

    explicit TBenchSeriesFile(int samples) {
        DbConnection::CreateDatabase(file);
        DbConnection db(file);
        DbCommand command(db);
        BenchPrompts prompts;
        SchemaScripts::CreateSchema(command, prompts);
        db.Execute("insert into headers (head_date, param_id, time_soll, time_ist, press_soll, lost_quant, tunit_id, "
                   "punit_id, comment) values (40973.5, 2, 0.1, 0.1, 110, 0, 1, 2, 'Teljesítménymérés')");
        header = db.LastInsertId();
        DbTransaction t(db);
        DbCommand insert(db);
        insert.SetText("insert into data (header_id, time_value, press_value, temp_value) values (:h, :t, :p, :v)");
        for (int i = 0; i < samples; ++i) {
            insert.SetParam("h", header);
            insert.SetParam("t", i * 10.0 / 86400);
            insert.SetParam("p", 110.0 - i * 0.0001);
            insert.SetParam("v", 20.0 + (i % 100) * 0.01);
            insert.Execute();
        }
        t.Commit();
    }
};
