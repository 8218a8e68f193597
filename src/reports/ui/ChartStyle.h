#pragma once
class QCustomPlot;
class QCPAxis;

// The look both charts share: white background, no title; axis titles in 13-pixel bold black
// Arial.
void StyleChart(QCustomPlot& plot);
void StyleAxisTitle(QCPAxis& axis);
