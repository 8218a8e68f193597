// The standard report of a series of 25,000 samples built and written as PDF, without and with its chart, against a
// plain QPdfWriter that draws the same number of text lines on the same number of pages in the same iteration. The
// counter "ratio" is the report's time over the plain drawing's time ("time_ms" and "baseline_ms" are the two per
// iteration; aim for the report with its chart: within 1.5 times). Peak memory is the peak resident size of the
// process during each of the two (the kernel's high-water mark is reset before each). On a machine shared with other
// work the wall times swing; "cpu_ratio" compares the process's CPU times of the two instead. With the chart, the time
// includes making the chart of the series as the report window does (the samples into the track chart).
#include "common/Prompts.h"
#include "jobdb/DbConnection.h"
#include "jobdb/SchemaScripts.h"
#include "reports/ReportEngine/ReportVariables.h"
#include "reports/SeriesReport.h"
#include "reports/ui/SeriesCharts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <ctime>
#include <sys/resource.h>

namespace {
constexpr int kSamples = 25'000;

// Resets the peak resident size of the process (Linux: "5" to /proc/self/clear_refs).
void ResetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Peak resident size since the last reset, in megabytes.
double PeakMegabytes() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return PeakRssMb();
}

// The baseline: `lines` text lines of the sample table's look (8 point, three cells a row)
// spread evenly over `pages` A4 pages.
void PlainPdf(const QString& path, int lines, int pages) {
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    painter.setFont(font);
    const int perPage = (lines + pages - 1) / pages;
    const double scale = writer.logicalDpiX() / 96.0;
    int drawn = 0;
    for (int p = 0; p < pages && drawn < lines; ++p) {
        if (p > 0)
            writer.newPage();
        for (int i = 0; i < perPage && drawn < lines; ++i, ++drawn) {
            const int column = i % 12;
            const int row = i / 12;
            const QRectF r((18 + column * 60) * scale, (450 + row * 15) * scale, 56 * scale, 15 * scale);
            painter.drawText(r, Qt::AlignCenter, QString::number(drawn * 0.01, 'f', 2));
        }
    }
}

// The report written as PDF, with its chart when `withChart`.
void WriteReport(const TBenchSeriesFile& f, TReportVariables& store, bool withChart) {
    DbConnection db(f.file);
    TSeriesReport report(db, f.header);
    if (withChart) {
        const TSeriesCharts charts(report);
        WritePreparedReportPdf(BuildReportWithCharts(report, charts.Charts(), {"a", "b", "c"}, store),
                               f.dir.path() + "/report.pdf");
    } else {
        WritePreparedReportPdf(report.Build({"a", "b", "c"}, store), f.dir.path() + "/report.pdf");
    }
}

void StandardReport25000(benchmark::State& state, bool withChart) {
    static TBenchSeriesFile f(kSamples);
    TReportVariables store;
    double reportSeconds = 0, plainSeconds = 0, plainPeak = 0, reportPeak = 0;
    double reportCpu = 0, plainCpu = 0;
    auto cpuSeconds = [] { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; };
    size_t pages = 0, lines = 0;
    for (auto _ : state) {
        // Size of the baseline: the report's own page and text counts.
        if (lines == 0) {
            DbConnection db(f.file);
            TSeriesReport report(db, f.header);
            const TPreparedReport r = report.Build({"a", "b", "c"}, store);
            pages = r.pages.size();
            for (const auto& p : r.pages)
                for (const auto& item : p.items)
                    lines += item.kind == TPreparedItem::Text;
        }
        ResetPeak();
        QElapsedTimer timer;
        timer.start();
        double cpu = cpuSeconds();
        PlainPdf(f.dir.path() + "/plain.pdf", static_cast<int>(lines), static_cast<int>(pages));
        plainSeconds += timer.nsecsElapsed() / 1e9;
        plainCpu += cpuSeconds() - cpu;
        plainPeak = PeakMegabytes();

        ResetPeak();
        timer.restart();
        cpu = cpuSeconds();
        WriteReport(f, store, withChart);
        const double seconds = timer.nsecsElapsed() / 1e9;
        reportCpu += cpuSeconds() - cpu;
        reportSeconds += seconds;
        reportPeak = PeakMegabytes();
        state.SetIterationTime(seconds);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["text_lines"] = static_cast<double>(lines);
    state.counters["time_ms"] = reportSeconds * 1000 / n;
    state.counters["baseline_ms"] = plainSeconds * 1000 / n;
    state.counters["ratio"] = reportSeconds / plainSeconds;
    state.counters["cpu_ratio"] = reportCpu / plainCpu;
    state.counters["peak_after_plain_MB"] = plainPeak;
    state.counters["peak_after_report_MB"] = reportPeak;
}
void BM_StandardReport25000(benchmark::State& state) { StandardReport25000(state, false); }
void BM_StandardReportWithChart25000(benchmark::State& state) { StandardReport25000(state, true); }
BENCHMARK(BM_StandardReport25000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StandardReportWithChart25000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
