#pragma once
#include <QString>

#include <optional>

// The printed layouts carry the on-screen charts as pictures: when a band of one of these names
// starts, the picture "Chart" of the layout gets the chart's drawing at the picture's size.
enum class TBandChart { Track, Usability };

struct TChartBand {
    QString bandName;
    TBandChart chart;
    QString layoutName; // the layout the band belongs to ("frReport", ...)
    // The track chart is drawn as printed: without its track and value boxes, with its legend.
    bool hidesTrackInfo;
};

// The chart a band carries in a layout; empty for any other band, and for a known band name in
// another layout.
std::optional<TChartBand> ChartOfBand(const QString& layoutName, const QString& bandName);

// Name of the picture object that receives the chart.
inline QString ChartPictureName() { return QStringLiteral("Chart"); }
