// Opening and saving a large job database, each against a plain copy of the same file measured
// in the same iterations: for the open a copy into a new file, for the save a copy over the old
// copy, flushed to the disk. The counter "ratio" is the operation's time over the copy's time.
#include "common/Prompts.h"
#include "common/SettingsStore.h"
#include "jobdb/JobDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {
constexpr int kSeries = 10'000;
constexpr int kSamplesPerSeries = 100; // 1,000,000 samples

struct Fixture {
    QTemporaryDir dir;
    QString file;
    BenchPrompts prompts;
    TJobDatabaseHost host;
    std::optional<SettingsStore> settings;

    Fixture() {
        qputenv("TAMVIK_HOME", dir.filePath("home").toUtf8());
        settings.emplace();
        file = dir.filePath("nagy.tvd");
        TJobDatabase db(prompts, host, *settings);
        if (!db.OpenJobDatabase(QStringLiteral("Új adatbank 1"), omCreate))
            qFatal("create: %s", qPrintable(db.LastOpenError()));
        DbConnection& c = *db.Connection();
        DbTransaction t(c);
        DbCommand header(c), sample(c);
        header.SetText(QStringLiteral(
            "insert into headers (head_date, param_id, time_soll, time_ist, press_soll, lost_quant, tunit_id, "
            "punit_id, line1, line2, line3, line4, project_number) values (:d, :p, 0.01, 0.011, 2.5, 0, 1, 1, "
            "'Kovács és Társa Kft.', 'Budapest', 'Fő utca 12.', '+36 1 234 5678', :n)"));
        sample.SetText(QStringLiteral("insert into data (header_id, time_value, press_value, temp_value) "
                                      "values (:h, :t, :p, :c)"));
        for (int s = 0; s < kSeries; ++s) {
            header.SetParam(QStringLiteral("d"), 40000.0 + s * 0.1);
            header.SetParam(QStringLiteral("p"), 1 + s % 23);
            header.SetParam(QStringLiteral("n"), QString::number(100000 + s / 7));
            header.Execute();
            const qint64 id = c.LastInsertId();
            for (int k = 0; k < kSamplesPerSeries; ++k) {
                sample.SetParam(QStringLiteral("h"), id);
                sample.SetParam(QStringLiteral("t"), k * 30 / 86400.0);
                sample.SetParam(QStringLiteral("p"), 2.5 - k * 0.0001);
                sample.SetParam(QStringLiteral("c"), 20.0 + (k % 10) * 0.1);
                sample.Execute();
            }
        }
        t.Commit();
        prompts.saveName = file;
        db.SaveDatabase();
        db.TryClose();
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

// How the baseline copy is made: a new file, as an open makes its working copy; or over the copy
// of the iteration before, flushed to the disk, as a save replaces the file's old content.
enum class TCopyKind { NewFile, OverOldCopyFlushed };

// Times one plain copy of the job database file as cp makes it: the kernel copies the content
// (copy_file_range, which also shares the blocks where the file system can).
double CopySeconds(const Fixture& f, TCopyKind kind) {
    const QByteArray from = QFile::encodeName(f.file);
    const QByteArray to = QFile::encodeName(f.dir.filePath("kopia.tvd"));
    const bool over = kind == TCopyKind::OverOldCopyFlushed;
    if (!over)
        ::unlink(to.constData());
    else if (!QFileInfo::exists(f.dir.filePath("kopia.tvd")))
        CopySeconds(f, TCopyKind::NewFile);
    QElapsedTimer timer;
    timer.start();
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0)
        qFatal("copy: cannot open");
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0)
            break;
        if (n < 0)
            qFatal("copy failed");
    }
    if (over && ::fsync(out) != 0)
        qFatal("fsync failed");
    ::close(out);
    ::close(in);
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// The counters of the table: the operation's and the baseline's time per iteration and their ratio.
void Report(benchmark::State& state, const Fixture& f, double opSeconds, double copySeconds) {
    const double n = static_cast<double>(state.iterations());
    state.counters["ratio"] = opSeconds / copySeconds;
    state.counters["time_ms"] = opSeconds * 1e3 / n;
    state.counters["baseline_ms"] = copySeconds * 1e3 / n;
    state.counters["file_MB"] = static_cast<double>(QFileInfo(f.file).size()) / 1e6;
}

// Notes the time of each progress step of an open, to show where the time goes.
class StepTimer : public TJobDatabaseHost {
public:
    QElapsedTimer timer;
    std::vector<double> marks; // seconds since the start, at each step
    void StepProgress() override { marks.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9); }
};

void BM_OpenJobDatabase(benchmark::State& state) {
    Fixture& f = Shared();
    double open = 0, copy = 0, toFirstStep = 0, headerQuery = 0, afterLastStep = 0;
    for (auto _ : state) {
        copy += CopySeconds(f, TCopyKind::NewFile);
        StepTimer steps;
        TJobDatabase db(f.prompts, steps, *f.settings);
        steps.timer.start();
        QElapsedTimer timer;
        timer.start();
        const bool ok = db.OpenJobDatabase(f.file, omOpen);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        if (!ok)
            state.SkipWithError("open failed");
        open += seconds;
        state.SetIterationTime(seconds);
        if (steps.marks.size() == 6) {
            toFirstStep += steps.marks[0];                  // working copy, connection, version
            headerQuery += steps.marks[4] - steps.marks[3]; // the header query with all its rows
            afterLastStep += seconds - steps.marks[5];      // entry of the opened files
        }
        db.TryClose();
    }
    Report(state, f, open, copy);
    const double n = static_cast<double>(state.iterations());
    state.counters["copy_connect_ms"] = toFirstStep * 1e3 / n;
    state.counters["header_query_ms"] = headerQuery * 1e3 / n;
    state.counters["opened_entry_ms"] = afterLastStep * 1e3 / n;
}

void BM_SaveInPlace(benchmark::State& state) {
    Fixture& f = Shared();
    TJobDatabase db(f.prompts, f.host, *f.settings);
    if (!db.OpenJobDatabase(f.file, omOpen)) {
        state.SkipWithError("open failed");
        return;
    }
    double save = 0, copy = 0;
    for (auto _ : state) {
        copy += CopySeconds(f, TCopyKind::OverOldCopyFlushed);
        db.SetModified(true);
        QElapsedTimer timer;
        timer.start();
        db.SaveInPlace();
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        if (db.SaveFailed())
            state.SkipWithError("save failed");
        save += seconds;
        state.SetIterationTime(seconds);
    }
    db.TryClose();
    Report(state, f, save, copy);
}

BENCHMARK(BM_OpenJobDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SaveInPlace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
