#pragma once
#include <QSize>
#include <QString>

#include <memory>

class QCustomPlot;
class QPicture;
class TDBTrackChart;
class TReportLayout;
class TUsabilityChart;

// The chart drawn at `size` as a vector picture (size in pixels of 1/96 inch, the layout's
// units). The chart's on-screen layout is restored afterwards.
std::shared_ptr<const QPicture> ChartPicture(QCustomPlot& plot, QSize size);

// The track chart as printed: its information (track, value boxes) hidden and the legend shown
// while it is drawn, and shown again afterwards, also when drawing fails.
std::shared_ptr<const QPicture> PrintedTrackChartPicture(TDBTrackChart& chart, QSize size);

// A graph with many more samples in view than `width` has pixels draws the marker of every n-th
// sample only, about one per pixel: the others' markers would cover them, and each costs its
// drawing (a vector picture would carry every one). The lines still join every sample.
void ThinMarkers(QCustomPlot& plot, int width);

// The charts a series' printed report carries; either may be missing.
struct TReportCharts {
    TDBTrackChart* track = nullptr;
    TUsabilityChart* usability = nullptr;
};

// Called when a band of `layout` starts: when the band carries a chart, the layout's picture
// "Chart" gets the chart drawn at the picture's size (the track chart as printed: without track,
// with legend; its information is shown again afterwards, also on failure). Returns whether a
// chart was pasted.
bool PasteChartPicture(TReportLayout& layout, const QString& bandName, const TReportCharts& charts);
