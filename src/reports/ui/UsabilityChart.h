#pragma once
#include "reports/Evaluation.h"

#include <qcustomplot.h>

class QCPBars;

// The usability bar chart of the loss measurements and usability checks: one bar with the
// series' loss quantity on a fixed 0 to 7 l/h axis, and behind it the class bands of the kind.
class TUsabilityChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit TUsabilityChart(QWidget* parent = nullptr);

    QCPBars* Bars() const { return bars_; }
    // Clears the chart and shows one bar of `lost_quant` with the bands of the kind.
    void LoadSeries(double lost_quant, TReportKind kind, bool EvaluationEnabled);
    TReportKind Kind() const { return kind_; }
    bool EvaluationEnabled() const { return evaluationEnabled_; }

private:
    QCPBars* bars_;
    TReportKind kind_ = rkLossQuantity;
    bool evaluationEnabled_ = true;
};

// Paints the class bands of the kind's table (kind 1, or kind 5 when the series is evaluated)
// onto the chart's plot: dotted lines at the limits, the verdicts in the right 30 % of the plot.
void DrawUsabilityBands(QCPPainter& painter, const TUsabilityChart& chart, TReportKind kind, bool EvaluationEnabled);
