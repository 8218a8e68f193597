// Storing one series of 25,000 samples (a full instrument memory) into a job database.
//
// BM_StoreSeries/1 pauses 1 ms after every sample as the receive thread's abort check does;
// BM_StoreSeries/0 leaves the pause out. Both report the wall time, the time spent in the
// pauses, the remainder, and the remainder over the time of inserting the same rows into the
// same schema with one prepared statement in one transaction (measured in the same iterations):
// the counter "ratio_to_raw". With the pauses, the raw inserts are also timed with the same
// pause after every row, its remainder taken the same way: "ratio_to_raw_paused" shows what the
// pauses themselves cost the work around them (caches and scheduling after each wake-up).
// "peak_rss_MB" is the process's peak resident memory.
#include "common/Prompts.h"
#include "common/SettingsStore.h"
#include "device/LinkClock.h"
#include "jobdb/JobDatabase.h"
#include "jobdb/StoreTransfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <optional>

namespace {
constexpr int kSamples = 25'000;

// The status of a receive thread without a window: the abort check pauses 1 ms when asked to,
// on the link's system clock, and adds up the time the pauses took.
class BenchStatus : public TStoreStatus {
public:
    bool pause = false;
    double pauseSeconds = 0;
    void AddLogLine(const QString&) override {}
    void SetLineIcon(TXxLineIcon) override {}
    void SetProgress(int) override {}
    void SetBlockProgress(int) override {}
    void CheckAbort() override {
        if (!pause)
            return;
        QElapsedTimer t;
        t.start();
        TSystemLinkClock::Instance().Sleep(1);
        pauseSeconds += static_cast<double>(t.nsecsElapsed()) / 1e9;
    }
};

std::unique_ptr<TXxInformation> FullMemory() {
    auto info = std::make_unique<TXxInformation>();
    info->Line1 = "Brekstal Szerel\xF5 Kft.";
    info->Line2 = "F\xF5 utca 12.";
    TXxTable& t = info->AddTable();
    t.MasTP = '8';
    t.GasTP = '1';
    t.Day = "08";
    t.Month = "03";
    t.Year = "25";
    t.Hour = "14";
    t.Minute = "05";
    t.Interval = "0.50";
    t.TimeSollHours = "208";
    t.TimeSollMinutes = "20";
    t.TimeSollSeconds = "00";
    t.PressSoll = "150.0";
    t.LostQuant = "0.0";
    t.PressUnit = '2';
    t.TempUnit = '1';
    t.ProjectNumber = "2025/017    ";
    t.RDM = "   0";
    t.RLaenge = "    0";
    t.WRefill = "   0";
    t.PKritIST = "   0";
    t.PKritSOLL = "   0";
    t.TimeIstHours = "208";
    t.TimeIstMinutes = "19";
    t.TimeIstSeconds = "30";
    for (int k = 0; k < kSamples; ++k) {
        TXxValue& v = t.AddValue();
        v.Press = QByteArray::number(150.4 - (k % 500) * 0.1, 'f', 1).rightJustified(5, ' ');
        v.Temp = QByteArray::number(12.5 + (k % 40) * 0.1, 'f', 1).rightJustified(5, ' ');
    }
    return info;
}

struct Fixture {
    QTemporaryDir dir;
    BenchPrompts prompts;
    TJobDatabaseHost host;
    std::optional<SettingsStore> settings;
    std::optional<TJobDatabase> db;
    std::unique_ptr<TXxInformation> info = FullMemory();

    Fixture() {
        qputenv("TAMVIK_HOME", dir.filePath("home").toUtf8());
        qputenv("TMPDIR", dir.path().toUtf8());
        settings.emplace();
        db.emplace(prompts, host, *settings);
        if (!db->OpenJobDatabase(QStringLiteral("Új adatbank 1"), omCreate))
            qFatal("create: %s", qPrintable(db->LastOpenError()));
    }
    ~Fixture() {
        db->SetModified(false);
        db->TryClose();
    }
    DbConnection& Connection() { return *db->Connection(); }
    void Empty() { Connection().Execute(QStringLiteral("delete from headers")); }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

// The same rows inserted with the engine's own interface: one header row, then the samples
// through one prepared statement, in one transaction; with `status`, paused after every row as
// storing is. Returns the time without the pauses.
double RawInsertSeconds(Fixture& f, BenchStatus* status = nullptr) {
    const TXxTable& t = f.info->Tables(0);
    sqlite3* db = f.Connection().Handle();
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "insert into headers (head_date, param_id, tunit_id, punit_id) values (45724.5, 11, 1, 2)",
                 nullptr, nullptr, nullptr);
    const sqlite3_int64 key = sqlite3_last_insert_rowid(db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "insert into data (header_id, time_value, press_value, temp_value) values (?, ?, ?, ?)", -1,
                       &stmt, nullptr);
    for (qsizetype k = 0; k < t.ValueCount(); ++k) {
        const TXxValue& v = t.Values(k);
        sqlite3_bind_int64(stmt, 1, key);
        sqlite3_bind_double(stmt, 2, double(k * 30) / 86400.0);
        sqlite3_bind_double(stmt, 3, v.Press.trimmed().toDouble());
        sqlite3_bind_double(stmt, 4, v.Temp.trimmed().toDouble());
        if (sqlite3_step(stmt) != SQLITE_DONE)
            qFatal("raw insert: %s", sqlite3_errmsg(db));
        sqlite3_reset(stmt);
        if (status)
            status->CheckAbort();
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return static_cast<double>(timer.nsecsElapsed()) / 1e9 - (status ? status->pauseSeconds : 0.0);
}

void BM_StoreSeries(benchmark::State& state) {
    Fixture& f = Shared();
    const bool pause = state.range(0) != 0;
    double wall = 0, pauses = 0, raw = 0, rawPaused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.Empty();
        raw += RawInsertSeconds(f);
        f.Empty();
        if (pause) {
            BenchStatus rawStatus;
            rawStatus.pause = true;
            rawPaused += RawInsertSeconds(f, &rawStatus);
            f.Empty();
        }
        state.ResumeTiming();

        BenchStatus status;
        status.pause = pause;
        TJobDatabaseStoreTarget target(*f.db, f.host);
        TTransferStore store(target);
        QElapsedTimer timer;
        timer.start();
        store.StoreTransfer(status, *f.info);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        if (store.StoreIncomplete())
            state.SkipWithError("the series was not stored");
        wall += seconds;
        pauses += status.pauseSeconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["wall_s"] = wall / n;
    state.counters["pauses_s"] = pauses / n;
    state.counters["remainder_ms"] = (wall - pauses) * 1e3 / n;
    state.counters["raw_ms"] = raw * 1e3 / n;
    state.counters["ratio_to_raw"] = (wall - pauses) / raw;
    // The table's counters: the time beyond the pauses against the raw inserts.
    state.counters["ratio"] = (wall - pauses) / raw;
    state.counters["time_ms"] = (wall - pauses) * 1e3 / n;
    state.counters["baseline_ms"] = raw * 1e3 / n;
    if (pause) {
        state.counters["raw_paused_ms"] = rawPaused * 1e3 / n;
        state.counters["ratio_to_raw_paused"] = (wall - pauses) / rawPaused;
    }
    state.counters["peak_rss_MB"] = PeakRssMb();
}

BENCHMARK(BM_StoreSeries)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreSeries)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
