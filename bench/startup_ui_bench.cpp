// Program start to the main window with a job database of 10,000 series (100 samples each) open
// and its grid drawn, against the start with no file, both without the splash window's pause and
// timed from outside (support/ProgramStartChild.h). The two kinds of start alternate, so that both
// see the same load of the machine. "ratio" is the start with the file over the start without.
#include <QTemporaryDir>

#include "support/ProgramStartChild.h"
#include "support/SeriesDatabase.h"

#include <benchmark/benchmark.h>

namespace {
void BM_StartWithJobDatabase(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nagy.tvd"));
    CreateSeriesDatabase(file, 10000, 100);
    BenchStart::StartProgram(QString()); // the program's files come into the page cache
    double withFile = 0, empty = 0, peak = 0;
    for (auto _ : state) {
        empty += BenchStart::StartProgram(QString()).ms;
        const BenchStart::TStart start = BenchStart::StartProgram(file);
        withFile += start.ms;
        peak = std::max(peak, start.peakRssKb);
        state.SetIterationTime(start.ms / 1000);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["time_ms"] = withFile / n;
    state.counters["baseline_ms"] = empty / n;
    state.counters["ratio"] = withFile / empty;
    state.counters["file_mb"] = static_cast<double>(QFileInfo(file).size()) / (1 << 20);
    state.counters["peak_rss_mb"] = peak / 1024;
}
BENCHMARK(BM_StartWithJobDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
