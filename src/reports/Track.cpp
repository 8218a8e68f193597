#include "reports/Track.h"

#include "common/DateTimeValue.h"

#include <algorithm>
#include <cmath>

QString TTrack::Caption() const { return ElapsedTimeText(position_); }

QString TTrack::Hint() const { return reading_ ? TrackHintText(reading_->T, reading_->p) : QString(); }

void TTrack::UpdateWidth() {
    if (CaptionWidth)
        width_ = CaptionWidth(Caption());
}

void TTrack::Init(int plotMiddle, const TTrackAxis& axis) {
    position_ = axis.PixelToTime(plotMiddle);
    UpdateWidth();
}

void TTrack::MouseDown(int x) {
    dragging_ = true;
    dragStartX_ = x;
    lastMouseX_ = -1;
}

bool TTrack::MouseMove(int x, const TTrackAxis& axis, const TTrackSeries& series) {
    if (!dragging_ || x == lastMouseX_)
        return false;
    DragStep(x, axis, series);
    return true;
}

void TTrack::DragStep(int x, const TTrackAxis& axis, const TTrackSeries& series) {
    // The panel's centre follows the mouse.
    double position = axis.PixelToTime(x + left_ + width_ / 2 - dragStartX_);
    const double tolerance = axis.PixelToTime(axis.PlotLeft() + 4) - axis.PixelToTime(axis.PlotLeft());
    // Snap to the nearest sample within the tolerance (the first of equally near ones). Taking
    // the first sample within reach instead would put the track on an earlier sample than the
    // one the user picked wherever samples lie closer than four pixels.
    // Distances that differ only by the rounding of the times count as equal.
    const double candidate = position;
    const double slack = tolerance * 1e-9;
    bool snapped = false;
    double best = tolerance;
    for (double t : series.time) {
        const double d = std::abs(t - candidate);
        if (snapped ? d < best - slack : d < best) {
            snapped = true;
            best = d;
            position = t;
        }
        if (t > candidate + tolerance)
            break; // the times ascend
    }
    if (!series.empty()) {
        if (series.time.front() >= position)
            position = series.time.front();
        if (series.time.back() <= position + tolerance)
            position = series.time.back();
    }
    position_ = position;
    UpdateWidth();
    lastMouseX_ = x;
}

void TTrack::SetTrackPosition(double time, const TTrackAxis& axis, const TTrackSeries& series) {
    position_ = time;
    left_ = static_cast<int>(std::lround(axis.TimeToPixel(time))) - width_ / 2 + 1;
    // One drag step from a drag that starts and moves at x 0; dragging is off again afterwards,
    // whatever happens.
    struct DragOff {
        bool& dragging;
        ~DragOff() { dragging = false; }
    } off{dragging_};
    dragging_ = true;
    dragStartX_ = 0;
    lastMouseX_ = -1;
    DragStep(0, axis, series);
}

const std::optional<TTrackReading>& TTrack::Place(const TTrackAxis& axis, int chartWidth, const TTrackSeries& series) {
    const int px = static_cast<int>(std::lround(axis.TimeToPixel(position_)));
    left_ = std::min(std::max(px - width_ / 2 + 1, 0), chartWidth - width_);
    reading_ = CalcTempPress(series, position_);
    return reading_;
}
