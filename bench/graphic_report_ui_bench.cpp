// Opening the graphic report window on a standard series of 25,000 samples until its chart is
// drawn (off screen), against reading the same samples with the raw SQLite query in the same
// iteration. The counter "ratio" is the window's time over the query's ("time_ms" and
// "baseline_ms" are the two per iteration; "cpu_ratio" compares their CPU times). Aim: within 3 times.
#include "reports/ui/GraphicReportForm.h"
#include "reports/ui/TrackChart.h"
#include "reports/ui/ZoomPlot.h"

#include <QApplication>
#include <QElapsedTimer>

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <ctime>
#include <sqlite3.h>

namespace {
constexpr int kSamples = 25'000;

// CPU time of the process: on a machine shared with other work it swings less than the wall time.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The samples read as plainly as SQLite allows; returns a sum so that nothing is left out.
double RawQuery(const QString& file, qint64 header) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select * from data where header_id=? order by time_value", -1, &stmt, nullptr);
    sqlite3_bind_int64(stmt, 1, header);
    double sum = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c)
            sum += sqlite3_column_double(stmt, c);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return sum;
}

void BM_GraphicReportWindow25000(benchmark::State& state) {
    TBenchSeriesFile f(kSamples);
    DbConnection db(f.file);
    BenchPrompts prompts;
    double windowSeconds = 0, querySeconds = 0, windowCpu = 0, queryCpu = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        double cpu = CpuSeconds();
        benchmark::DoNotOptimize(RawQuery(f.file, f.header));
        querySeconds += timer.nsecsElapsed() / 1e9;
        queryCpu += CpuSeconds() - cpu;

        timer.restart();
        cpu = CpuSeconds();
        {
            TGraphicReportForm form(db, f.header, 0, prompts);
            form.setAttribute(Qt::WA_DontShowOnScreen);
            form.show();
            while (!form.Loaded())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            form.TrackChart()->Plot()->repaint();
            const double seconds = timer.nsecsElapsed() / 1e9;
            windowSeconds += seconds;
            windowCpu += CpuSeconds() - cpu;
            state.SetIterationTime(seconds);
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["time_ms"] = windowSeconds * 1000 / n;
    state.counters["baseline_ms"] = querySeconds * 1000 / n;
    state.counters["ratio"] = windowSeconds / querySeconds;
    state.counters["cpu_ratio"] = windowCpu / queryCpu;
}
BENCHMARK(BM_GraphicReportWindow25000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
