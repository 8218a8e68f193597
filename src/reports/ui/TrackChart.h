#pragma once
#include "reports/Track.h"
#include "reports/TrackSeries.h"

#include <QFrame>
#include <QWidget>

#include <functional>
#include <memory>

class QCPGraph;
class QCPLayer;
class TZoomPlot;
class TTrackOverlay;
class TTrackPanel;

// The pressure/temperature-over-time chart with its track: the temperature (red, left axis)
// and the pressure (blue, right axis) over the sample times, and a vertical track line that the
// user drags by its caption panel in the information panel above the plot. At the track's time
// the chart shows both values, interpolated, in boxes beside the axes and in the panel's hint,
// and reports the time of the nearest sample (OnTrackMove). For printing the information is
// hidden: no track, but the legend.
class TDBTrackChart : public QWidget {
    Q_OBJECT
public:
    explicit TDBTrackChart(QWidget* parent = nullptr);
    ~TDBTrackChart() override;

    TZoomPlot* Plot() const { return plot_; }
    QCPGraph* TemperatureSeries() const { return temp_; }
    QCPGraph* PressureSeries() const { return press_; }
    QFrame* InfoPanel() const { return info_; }

    // New samples: the curves, the axis ranges (zooms forgotten), the track redrawn.
    void LoadSeries(TTrackSeries series);
    const TTrackSeries& Series() const { return series_; }
    // Names in the legend and the axes' titles.
    void SetSeriesNames(const QString& temperature, const QString& pressure);
    void SetAxisTitles(const QString& left, const QString& right, const QString& bottom);

    // The track: created once, at the time under the middle of the plot.
    void AddTrack();
    const TTrack* Track() const { return track_.get(); }
    void SetTrackPosition(double time);
    // Called with the time of the sample nearest to the track whenever the track's values are
    // computed (after each drawing, each drag step).
    std::function<void(double sampleTime)> OnTrackMove;

    bool InfoVisible() const { return infoVisible_; }
    // The track line and value boxes are drawn exactly when true; the legend shows when false.
    void SetInfoVisible(bool visible);

    // Redraws the track alone (its own layer), after a move.
    void RedrawTrack();

    // Mouse on the track's panel (x inside the panel).
    void TrackMouseDown(int x);
    void TrackMouseMove(int x);
    void TrackMouseUp();

private:
    void PlaceTrack();
    void NotifyTrackMove();
    void ApplyTrackPlacement();

    TTrackSeries series_;
    QFrame* info_;
    TZoomPlot* plot_;
    QCPGraph* temp_;
    QCPGraph* press_;
    QCPLayer* trackLayer_;
    TTrackOverlay* overlay_;
    TTrackPanel* panel_ = nullptr;
    std::unique_ptr<TTrack> track_;
    bool infoVisible_ = true;
};

// Keeps the track chart's information hidden (as printed) while it lives, and restores what it
// was, also when drawing fails.
class TTrackInfoHidden {
public:
    explicit TTrackInfoHidden(TDBTrackChart& chart) : chart_(chart), was_(chart.InfoVisible()) {
        chart_.SetInfoVisible(false);
    }
    ~TTrackInfoHidden() { chart_.SetInfoVisible(was_); }
    TTrackInfoHidden(const TTrackInfoHidden&) = delete;
    TTrackInfoHidden& operator=(const TTrackInfoHidden&) = delete;

private:
    TDBTrackChart& chart_;
    bool was_;
};
