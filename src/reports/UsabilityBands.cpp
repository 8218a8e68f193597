/*
 * Chooses the loss-class table for a series' bar chart and turns its limits into screen geometry.
 * The four limits of the table give three bands, and each band has a limit line and a verdict box.
 */
#include "reports/UsabilityBands.h"

#include <cmath>

const TLossClassTable* UsabilityBandTable(TReportKind kind, bool EvaluationEnabled) {
    if (kind == rkLossQuantity)
        return &LossQuantityClasses();
    if (kind == rkUsabilityCheck && EvaluationEnabled)
        return &UsabilityClasses();
    return nullptr;
}

std::vector<TUsabilityBand> UsabilityBandGeometry(const TLossClassTable& table, int left, int right,
                                                  const std::function<double(double)>& toPixel) {
    std::vector<TUsabilityBand> bands;
    // x70 is 70 % of the way across the plot. For example, left 0 and right 200 give x70 = 140, so
    // the verdict starts at x 150 and ends at x 190.
    const int x70 = static_cast<int>(std::lround(left + (right - left) / 100.0 * 70));
    // The table needs at least four entries. Band i runs from limit i up to limit i+1 and carries
    // the text of the upper entry.
    for (size_t i = 0; i < 3; ++i) {
        const int yLow = static_cast<int>(std::lround(toPixel(table[i].Limit)));
        const int yHigh = static_cast<int>(std::lround(toPixel(table[i + 1].Limit)));
        TUsabilityBand band;
        band.lineY = yHigh;
        // From (x70 + 10, yHigh + 5) to (right - 10, yLow - 2), the far corner outside the rectangle.
        band.textRect = QRect(x70 + 10, yHigh + 5, (right - 10) - (x70 + 10), (yLow - 2) - (yHigh + 5));
        band.text = table[i + 1].Text;
        bands.push_back(band);
    }
    return bands;
}
