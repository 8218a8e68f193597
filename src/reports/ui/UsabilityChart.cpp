/*
 * Implements the usability bar chart: a fixed 0 to 7 l/h plot with one bar, and a custom layerable
 * that paints the class bands under the bar. LoadSeries stores the report kind and the evaluation
 * flag on the chart. The band layerable reads them back through Kind() and EvaluationEnabled() on
 * each replot and hands them to DrawUsabilityBands. That function turns the kind's table into
 * pixel lines and texts through the y axis.
 */
#include "reports/ui/UsabilityChart.h"

#include "reports/UsabilityBands.h"
#include "reports/ui/ChartStyle.h"

namespace {
// Labels at every whole l/h, nine minor ticks between them.
class TLossAxisTicker : public QCPAxisTickerFixed {
public:
    // A tick step of 1 with ssNone keeps labels on whole litres however the range is set.
    TLossAxisTicker() {
        setTickStep(1);
        setScaleStrategy(ssNone);
    }

protected:
    // Nine sub-ticks split each litre into ten steps, so minor ticks mark every 0.1 l/h.
    int getSubTickCount(double) override { return 9; }
};

// Draws the bands before the bar: on a layer under the bar's.
class TUsabilityBands : public QCPLayerable {
public:
    // Registers itself on the "bands" layer, so that layer must exist before construction.
    explicit TUsabilityBands(TUsabilityChart& chart) : QCPLayerable(&chart, QStringLiteral("bands")), chart_(chart) {}

protected:
    // Band lines and texts are drawn without antialiasing.
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(false); }
    void draw(QCPPainter* painter) override {
        DrawUsabilityBands(*painter, chart_, chart_.Kind(), chart_.EvaluationEnabled());
    }

private:
    TUsabilityChart& chart_;
};
} // namespace

TUsabilityChart::TUsabilityChart(QWidget* parent) : QCustomPlot(parent) {
    StyleChart(*this);
    setAutoAddPlottableToLegend(false);
    legend->setVisible(false);
    bars_ = new QCPBars(xAxis, yAxis);
    bars_->setWidthType(QCPBars::wtPlotCoords);
    bars_->setWidth(0.4); // 40 % of the bar's slot
    bars_->setPen(QPen(Qt::black));
    bars_->setBrush(QColor(128, 128, 255));

    // The range is fixed here and never rescaled by LoadSeries, so a loss above 7 l/h runs past
    // the top.
    yAxis->setRange(0, 7);
    yAxis->grid()->setVisible(false);
    yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TLossAxisTicker));
    yAxis->setLabel(QStringLiteral("Veszteségmennyiség (Liter/Óra [l/h])"));
    StyleAxisTitle(*yAxis);

    // With the single bar at x = 1, this range puts it in the middle of the plot.
    xAxis->setRange(0.5, 1.5);
    xAxis->setTickLabels(false);
    xAxis->setTicks(false);
    xAxis->grid()->setVisible(false);
    xAxis->setLabel(QStringLiteral("Felhasználhatóság"));
    StyleAxisTitle(*xAxis);
    xAxis2->setVisible(false);

    // The layers above "grid" lie beneath the plottables' layer, so the bands paint after the grid
    // and before the bar.
    addLayer(QStringLiteral("bands"), layer(QStringLiteral("grid")), limAbove);
    // Created after its layer exists; from then on it paints with every replot.
    new TUsabilityBands(*this);
}

// Kind and flag are stored before the replot because the band layerable reads them during drawing.
void TUsabilityChart::LoadSeries(double lost_quant, TReportKind kind, bool EvaluationEnabled) {
    kind_ = kind;
    evaluationEnabled_ = EvaluationEnabled;
    // Clearing first keeps exactly one bar at x = 1, whatever was loaded before.
    bars_->data()->clear();
    bars_->addData(1, lost_quant);
    replot();
}

void DrawUsabilityBands(QCPPainter& painter, const TUsabilityChart& chart, TReportKind kind, bool EvaluationEnabled) {
    // A null table (a kind without bands) leaves only the bar.
    const TLossClassTable* table = UsabilityBandTable(kind, EvaluationEnabled);
    if (!table)
        return;
    // Pixel rectangle of the plot area; the band limits are mapped to pixel rows with the y axis's
    // coordToPixel.
    const QRect plot = chart.axisRect()->rect();
    const QCPAxis* axis = chart.yAxis;
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(10);
    painter.setFont(f);
    painter.setBrush(Qt::NoBrush);
    for (const TUsabilityBand& band :
         UsabilityBandGeometry(*table, plot.left(), plot.right(), [axis](double v) { return axis->coordToPixel(v); })) {
        // The pen is set again for each band because the line is dotted and the text must be
        // solid.
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawLine(QLineF(plot.left(), band.lineY, plot.right(), band.lineY));
        painter.setPen(Qt::black);
        painter.drawText(band.textRect, Qt::TextWordWrap, band.text);
    }
}
