#pragma once
#include <qcustomplot.h>

// Ticks of a time axis whose values are fractions of a day: steps of whole seconds, minutes or
// hours, labels as elapsed-time text "hh:mm:ss".
class TTimeAxisTicker : public QCPAxisTicker {
protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;
};
