/*
 * Gives a plot a white background and adds its plottables to the legend automatically; axis titles
 * get 13-pixel bold black Arial, with a sans-serif hint as fallback.
 */
#include "reports/ui/ChartStyle.h"

#include <qcustomplot.h>

void StyleChart(QCustomPlot& plot) {
    plot.setBackground(Qt::white);
    plot.axisRect()->setBackground(Qt::white);
    plot.setAutoAddPlottableToLegend(true);
}

void StyleAxisTitle(QCPAxis& axis) {
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(13);
    f.setBold(true);
    axis.setLabelFont(f);
    axis.setLabelColor(Qt::black);
}
