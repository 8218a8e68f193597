// Memory of a job database window with 10,000 series and 1,000,000 samples: the peak resident
// memory of a program start that opens the file (main window drawn, the window's grid filled)
// above that of a start with no file, against the file's size. Both starts run as child processes
// (support/ProgramStartChild.h), so each has a peak of its own. "ratio" is the memory above the
// empty start over the file size; "time_ms" is what the window adds to the start.
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/ProgramStartChild.h"
#include "support/SeriesDatabase.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {
void BM_JobDatabaseWindowMemory(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nagy.tvd"));
    CreateSeriesDatabase(file, 10000, 100);
    const double fileKb = static_cast<double>(QFileInfo(file).size()) / 1024;
    double withFile = 0, empty = 0, peakWith = 0, peakEmpty = 0;
    BenchStart::TStart bare, opened;
    for (auto _ : state) {
        bare = BenchStart::StartProgram(QString());
        opened = BenchStart::StartProgram(file);
        empty += bare.ms;
        withFile += opened.ms;
        peakEmpty = std::max(peakEmpty, bare.peakRssKb);
        peakWith = std::max(peakWith, opened.peakRssKb);
        state.SetIterationTime((opened.ms - bare.ms) / 1000);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ratio"] = (peakWith - peakEmpty) / fileKb;
    state.counters["time_ms"] = (withFile - empty) / n;
    state.counters["baseline_ms"] = 0;
    state.counters["file_mb"] = fileKb / 1024;
    state.counters["empty_rss_mb"] = peakEmpty / 1024;
    state.counters["window_rss_mb"] = (peakWith - peakEmpty) / 1024;
    // Of the memory resident when the window is ready (last start), the program's own and that of
    // mapped files, above the empty start.
    state.counters["window_anon_mb"] = (opened.anonKb - bare.anonKb) / 1024;
    state.counters["window_file_mb"] = (opened.fileKb - bare.fileKb) / 1024;
}
BENCHMARK(BM_JobDatabaseWindowMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
