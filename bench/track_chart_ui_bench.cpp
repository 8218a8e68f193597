// The track chart with 25,000 samples, drawn off screen at the analysis page's size: building
// and drawing the chart, and one drag step of the track (the step, the track's layer drawn
// again, the widget painted). Aim: a drag step under 4 ms.
#include "reports/TrackSeries.h"
#include "reports/ui/SeriesCharts.h"
#include "reports/ui/TrackChart.h"
#include "reports/ui/ZoomPlot.h"

#include "reports/ReportEngine/PreparedReport.h"
#include "reports/ui/ChartPicture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr int kSamples = 25'000;

TTrackSeries Samples() {
    TTrackSeries s;
    for (int i = 0; i < kSamples; ++i)
        s.append(i * 10.0 / 86400, 20.0 + (i % 100) * 0.01, 110.0 - i * 0.0001);
    return s;
}

void ShowOffScreen(TDBTrackChart& chart) {
    chart.resize(620, 560);
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    chart.show();
    QApplication::processEvents();
}

void BM_TrackChartBuildAndDraw25000(benchmark::State& state) {
    const TTrackSeries samples = Samples();
    for (auto _ : state) {
        TDBTrackChart chart;
        ShowOffScreen(chart);
        LoadTrackChart(chart, samples, "mbar", "°C");
        chart.Plot()->repaint();
    }
}
BENCHMARK(BM_TrackChartBuildAndDraw25000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The chart as the standard report prints it: drawn into a picture at the picture object's size,
// and the picture played into a PDF page.
void BM_TrackChartPrinted25000(benchmark::State& state) {
    TDBTrackChart chart;
    ShowOffScreen(chart);
    LoadTrackChart(chart, Samples(), "mbar", "°C");
    QTemporaryDir dir;
    double recordSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto picture = PrintedTrackChartPicture(chart, {730, 530});
        recordSeconds += timer.nsecsElapsed() / 1e9;
        QPdfWriter writer(dir.path() + "/chart.pdf");
        writer.setResolution(600);
        QPainter painter(&writer);
        DrawPictureInto(painter, *picture, QRectF(0, 0, 730 * 600 / 96.0, 530 * 600 / 96.0));
    }
    state.counters["record_ms"] = recordSeconds * 1000 / state.iterations();
}
BENCHMARK(BM_TrackChartPrinted25000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TrackDragStep25000(benchmark::State& state) {
    TDBTrackChart chart;
    ShowOffScreen(chart);
    LoadTrackChart(chart, Samples(), "mbar", "°C");
    int reported = 0;
    chart.OnTrackMove = [&](double) { ++reported; };
    chart.TrackMouseDown(10);
    int x = 11;
    int direction = 1;
    for (auto _ : state) {
        // Back and forth across the plot, one pixel a step.
        x += direction;
        if (x > 400 || x < -400)
            direction = -direction;
        chart.TrackMouseMove(x);
        chart.Plot()->repaint();
    }
    chart.TrackMouseUp();
    state.counters["track_moves"] = reported;
}
BENCHMARK(BM_TrackDragStep25000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace
