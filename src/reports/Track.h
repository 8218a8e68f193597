#pragma once
#include "reports/TrackSeries.h"

#include <QString>

#include <functional>
#include <optional>

// Conversion between the chart's pixels and its time axis, as the track needs it.
class TTrackAxis {
public:
    virtual ~TTrackAxis() = default;
    virtual double PixelToTime(double px) const = 0;
    virtual double TimeToPixel(double time) const = 0;
    // Left edge of the plot area, in pixels.
    virtual int PlotLeft() const = 0;
};

// The track of the track chart: a position on the time axis (a time, not a pixel), the small
// caption panel that the user drags, and what it reads at its position. The chart maps the
// position to the screen each time it draws.
class TTrack {
public:
    // Width of the caption panel for a caption: the widget measures the caption text (+ 10
    // pixels). Without one the panel keeps its width.
    std::function<int(const QString& caption)> CaptionWidth;

    double Position() const { return position_; }
    int Left() const { return left_; }
    int Width() const { return width_; }
    bool Dragging() const { return dragging_; }
    // Elapsed-time text of the position.
    QString Caption() const;
    // The reading of the last placement; empty where the series gives none.
    const std::optional<TTrackReading>& Reading() const { return reading_; }
    QString Hint() const;

    // A new track at the time under the horizontal middle of the plot (`plotMiddle`, pixels).
    void Init(int plotMiddle, const TTrackAxis& axis);

    // Dragging: mouse down and move with the mouse's x inside the panel. A move runs one step
    // (snap to the nearest sample within four pixels, kept between the first and the last sample) when the
    // mouse x differs from the last one; it returns whether it ran.
    void MouseDown(int x);
    bool MouseMove(int x, const TTrackAxis& axis, const TTrackSeries& series);
    void MouseUp() { dragging_ = false; }

    // Puts the track at a time given by the program; the position is then derived from the
    // panel's centre as by a drag, so it snaps to a sample and stays within the series.
    void SetTrackPosition(double time, const TTrackAxis& axis, const TTrackSeries& series);

    // After every drawing: the panel's left edge follows the position (kept within the chart's
    // width) and the reading is computed at the position. Returns the reading.
    const std::optional<TTrackReading>& Place(const TTrackAxis& axis, int chartWidth, const TTrackSeries& series);

private:
    void DragStep(int x, const TTrackAxis& axis, const TTrackSeries& series);
    void UpdateWidth();

    double position_ = 0;
    int left_ = 0;
    int width_ = 55;
    bool dragging_ = false;
    int dragStartX_ = 0;
    int lastMouseX_ = -1;
    std::optional<TTrackReading> reading_;
};
