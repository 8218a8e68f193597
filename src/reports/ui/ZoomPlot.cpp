#include "reports/ui/ZoomPlot.h"

TZoomPlot::TZoomPlot(QWidget* parent) : QCustomPlot(parent) {
    // The plot fills its whole area with its background, so nothing beneath it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSelectionRectMode(QCP::srmZoom);
    axisRect()->setRangeZoomAxes(axisRect()->axes());
}

bool TZoomPlot::UndoZoom() {
    if (undo_.empty())
        return false;
    const std::vector<QCPRange> ranges = undo_.back();
    undo_.pop_back();
    const QList<QCPAxis*> axes = axisRect()->axes();
    for (qsizetype i = 0; i < axes.size() && i < static_cast<qsizetype>(ranges.size()); ++i)
        axes[i]->setRange(ranges[i]);
    replot();
    return true;
}

void TZoomPlot::processRectZoom(QRect rect, QMouseEvent* event) {
    // The band runs from where the mouse went down to where it came up.
    if (rect.width() < 0) {
        UndoZoom();
        return;
    }
    rect = rect.normalized();
    if (rect.width() < 2 || rect.height() < 2)
        return;
    std::vector<QCPRange> ranges;
    for (QCPAxis* axis : axisRect()->axes())
        ranges.push_back(axis->range());
    undo_.push_back(std::move(ranges));
    QCustomPlot::processRectZoom(rect, event);
}
