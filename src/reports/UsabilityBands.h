#pragma once
#include "reports/Evaluation.h"

#include <QRect>
#include <QString>

#include <functional>
#include <vector>

// The class bands of the usability bar chart: the loss-class table a series is drawn with, and
// where each band's limit line and verdict go on the plot.

// The table of the bands: the loss quantity classes for kind 1, the usability classes for kind
// 5 when the series is evaluated; nullptr (no bands) otherwise.
const TLossClassTable* UsabilityBandTable(TReportKind kind, bool EvaluationEnabled);

struct TUsabilityBand {
    int lineY = 0;  // the dotted line at the band's upper limit, across the plot
    QRect textRect; // the verdict, word-wrapped, in the right 30 % of the plot
    QString text;
};

// The three bands of `table` on a plot from `left` to `right` (pixels); `toPixel` gives the
// screen y of a value of the vertical axis.
std::vector<TUsabilityBand> UsabilityBandGeometry(const TLossClassTable& table, int left, int right,
                                                  const std::function<double(double)>& toPixel);
