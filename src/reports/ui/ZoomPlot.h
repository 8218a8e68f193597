#pragma once
#include <qcustomplot.h>

#include <vector>

// A plot with the rubber-band zoom of the mouse and its undo: a band dragged to the right and
// down zooms into it and remembers the ranges it had; a band dragged to the left undoes the
// last zoom. All axes of the plot follow.
class TZoomPlot : public QCustomPlot {
    Q_OBJECT
public:
    explicit TZoomPlot(QWidget* parent = nullptr);

    bool Zoomed() const { return !undo_.empty(); }
    // Back to the ranges before the last zoom; false when there is none.
    bool UndoZoom();
    // Forgets the zooms (new data: the ranges are set anew).
    void ClearZoom() { undo_.clear(); }
    // Lays out the plot's parts for its current ranges and size without drawing it (the axis
    // rect's place, the pixel conversions), as a drawing would.
    void UpdateLayout() { updateLayout(); }

protected:
    void processRectZoom(QRect rect, QMouseEvent* event) override;

private:
    std::vector<std::vector<QCPRange>> undo_;
};
